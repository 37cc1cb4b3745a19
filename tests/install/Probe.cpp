// A caller of the installed library, built with nothing but what pkg-config says about it.
// Usage: probe SOURCE TARGET; prints "result N", or "failure MESSAGE" when the call raised.

#include <xsdmill/GenerateSchemaFrom.h>

#include <cstdio>
#include <exception>

int main(int argc, char** argv)
{
    if (argc != 3) {
        std::fputs("usage: probe SOURCE TARGET\n", stderr);
        return 2;
    }
    try {
        std::printf("result %d\n", GenerateSchemaFrom(argv[1], argv[2], "urn:example:orders", "o"));
    } catch (const std::exception& failure) {
        std::printf("failure %s\n", failure.what());
    }
    return 0;
}
