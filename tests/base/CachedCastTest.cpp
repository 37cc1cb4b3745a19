#include "xsdmill/base/CachedCast.h"
#include "xsdmill/base/Interface.h"

#include <gtest/gtest.h>

#include <memory>
#include <utility>
#include <vector>

using namespace xsdmill;

namespace {

// Every answer is compared with the plain dynamic_cast, asked twice so that the second comes
// from the table.
template<typename To, typename From>
void ExpectSameAsDynamicCast(From* object)
{
    To* expected = dynamic_cast<To*>(object);
    EXPECT_EQ(CachedDynamicCast<To>(object), expected);
    EXPECT_EQ(CachedDynamicCast<To>(object), expected);
}

class ISource : public virtual IInterface { };
class ITarget : public virtual IInterface { };
class IOther : public virtual IInterface { };

struct Counted : public virtual IInterface {
    void AddRef() override { }
    void Release() override { }
};

// The same interfaces at other places in other classes.
struct SourceAndTarget : Counted, ISource, ITarget { };
struct PaddedSourceAndTarget : Counted, IOther, ISource, ITarget {
    long padding[3] {};
};
struct SourceOnly : Counted, ISource { };

TEST(CachedCast, AnswersPerDynamicType)
{
    SourceAndTarget first;
    PaddedSourceAndTarget second;
    SourceOnly third;
    for (int round = 0; round < 2; ++round) {
        for (ISource* source : std::initializer_list<ISource*> { &first, &second, &third }) {
            ExpectSameAsDynamicCast<ITarget>(source);
            ExpectSameAsDynamicCast<IOther>(source);
            ExpectSameAsDynamicCast<Counted>(source);
        }
    }
    EXPECT_EQ(CachedDynamicCast<ITarget>(static_cast<ISource*>(nullptr)), nullptr);
    const ISource* constant = &first;
    EXPECT_EQ(CachedDynamicCast<const ITarget>(constant), static_cast<const ITarget*>(&first));
}

// Two copies of a base that is not virtual: the answer depends on the copy the pointer
// designates, as a downcast from a marker inside one of them does.
struct IMarker {
    virtual ~IMarker() = default;
};
struct Part : Counted, IMarker { };
struct LeftPart : Part { };
struct RightPart : Part { };
struct Both : LeftPart, RightPart {
    void AddRef() override { }
    void Release() override { }
};

TEST(CachedCast, AnswersPerSubobject)
{
    Both both;
    IMarker* left = static_cast<LeftPart*>(&both);
    IMarker* right = static_cast<RightPart*>(&both);
    for (IMarker* marker : { left, right }) {
        ExpectSameAsDynamicCast<Part>(marker);
        ExpectSameAsDynamicCast<LeftPart>(marker);
        ExpectSameAsDynamicCast<Both>(marker);
    }
    EXPECT_EQ(CachedDynamicCast<Part>(left), static_cast<Part*>(static_cast<LeftPart*>(&both)));
    EXPECT_EQ(CachedDynamicCast<Part>(right), static_cast<Part*>(static_cast<RightPart*>(&both)));
}

// While a base is being built the object is of the base's type, and its virtual bases lie
// where the finished object has them: a cast asked then, and the same cast asked of a
// finished object of the base's type, each get their own answer.
struct Builder : ISource, virtual Counted {
    Builder()
    {
        targetDuringConstruction = CachedDynamicCast<ITarget>(static_cast<ISource*>(this));
        countedDuringConstruction = CachedDynamicCast<Counted>(static_cast<ISource*>(this));
    }
    ITarget* targetDuringConstruction { nullptr };
    Counted* countedDuringConstruction { nullptr };
};
struct Padding : virtual IInterface {
    long padding[5] {};
};
struct Built : Padding, Builder, ITarget { };

TEST(CachedCast, AnObjectUnderConstructionIsOfItsBaseType)
{
    for (int round = 0; round < 2; ++round) {
        Builder alone;
        EXPECT_EQ(alone.countedDuringConstruction, static_cast<Counted*>(&alone));
        Built built;
        EXPECT_EQ(built.targetDuringConstruction, nullptr);
        EXPECT_EQ(built.countedDuringConstruction, static_cast<Counted*>(&built));
        EXPECT_EQ(CachedDynamicCast<ITarget>(static_cast<ISource*>(&built)), static_cast<ITarget*>(&built));
        EXPECT_EQ(CachedDynamicCast<Counted>(static_cast<ISource*>(&built)), static_cast<Counted*>(&built));
    }
}

// More dynamic types than the table holds: the ones past it are cast the plain way.
template<int N>
struct Numbered : Counted, ISource, std::conditional_t<N % 2 == 0, ITarget, IOther> { };

template<int... N>
std::vector<std::unique_ptr<ISource>> MakeNumbered(std::integer_sequence<int, N...>)
{
    std::vector<std::unique_ptr<ISource>> objects;
    (objects.push_back(std::make_unique<Numbered<N>>()), ...);
    return objects;
}

TEST(CachedCast, MoreTypesThanTheTableHolds)
{
    auto objects = MakeNumbered(std::make_integer_sequence<int, 150>());
    for (int round = 0; round < 2; ++round) {
        for (size_t i = 0; i < objects.size(); ++i) {
            EXPECT_EQ(CachedDynamicCast<ITarget>(objects[i].get()) != nullptr, i % 2 == 0);
            ExpectSameAsDynamicCast<ITarget>(objects[i].get());
        }
    }
}

// One caster over a run of objects of changing types answers as the cast does for each.
TEST(CachedCast, ACasterFollowsTheTypesOfARun)
{
    SourceAndTarget first;
    PaddedSourceAndTarget second;
    SourceOnly third;
    CachedDynamicCaster<ITarget, ISource> targetOf;
    for (ISource* source : std::initializer_list<ISource*> { &first, &first, &second, &third, &third, &first, nullptr, &second })
        EXPECT_EQ(targetOf(source), source ? dynamic_cast<ITarget*>(source) : nullptr);
}

} // namespace
