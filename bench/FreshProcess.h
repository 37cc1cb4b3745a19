#pragma once

// Runs one measurement of a benchmark in a fresh process of the benchmark itself, as a one-shot
// job runs: a repeat in one process would reuse a warm heap and hide its page faults.

#include <cstdio>
#include <cstdlib>
#include <initializer_list>
#include <string>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace xsdmill::bench {

struct FreshProcessResult {
    // What the process printed on its standard output.
    std::string output;
    // Its resources, peak resident size included.
    rusage usage {};
};

// Runs `program` with `arguments` and answers its output; a process that cannot be started,
// fails or prints nothing ends the benchmark with a message naming `what`.
inline FreshProcessResult RunFreshProcess(const char* program, std::initializer_list<const char*> arguments, const char* what)
{
    std::vector<char*> argv { const_cast<char*>(program) };
    for (const char* argument : arguments)
        argv.push_back(const_cast<char*>(argument));
    argv.push_back(nullptr);
    int pipeFds[2];
    if (pipe(pipeFds) != 0) {
        std::perror("pipe");
        std::exit(1);
    }
    pid_t child = fork();
    if (child == 0) {
        dup2(pipeFds[1], STDOUT_FILENO);
        close(pipeFds[0]);
        close(pipeFds[1]);
        execv(program, argv.data());
        _exit(127);
    }
    close(pipeFds[1]);
    FreshProcessResult result;
    char buffer[512];
    for (ssize_t length; (length = read(pipeFds[0], buffer, sizeof buffer)) > 0;)
        result.output.append(buffer, static_cast<size_t>(length));
    close(pipeFds[0]);
    int status = 0;
    wait4(child, &status, 0, &result.usage);
    if (result.output.empty() || !WIFEXITED(status) || WEXITSTATUS(status) != 0) {
        std::fprintf(stderr, "%s failed\n", what);
        std::exit(1);
    }
    return result;
}

} // namespace xsdmill::bench
