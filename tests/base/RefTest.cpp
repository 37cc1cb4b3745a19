/*
 * Checks how Ref shares an object, how Query moves between its interfaces and which conversions
 * compile. The runtime tests use a Dog, whose destructor counts into an int owned by the test, so
 * a missing or doubled destruction shows in the number. The conversion rules at the end are
 * checked by the compiler alone.
 */
#include "xsdmill/base/InterfaceId.h"
#include "xsdmill/base/Ref.h"

#include <gtest/gtest.h>

using namespace xsdmill;

namespace {

class IAnimal : public virtual IInterface {
public:
    virtual int Legs() = 0;
};

class IPet : public virtual IAnimal {
public:
    virtual const char* Name() = 0;
};

class IRobot : public virtual IInterface { };

class Dog final : public RefCounted, public virtual IPet {
public:
    explicit Dog(int* destroyed)
        : m_destroyed(destroyed)
    {
    }
    ~Dog() override { ++*m_destroyed; }
    int Legs() override { return 4; }
    const char* Name() override { return "dog"; }

private:
    int* m_destroyed;
};

TEST(Ref, DestroysExactlyOnceWhenTheLastReferenceGoes)
{
    int destroyed = 0;
    {
        Ref<IPet> pet = MakeRef<Dog>(&destroyed);
        Ref<IAnimal> animal = pet;
        Ref<IInterface> root = Query<IInterface>(pet);
        Ref<IPet> moved = std::move(pet);
        EXPECT_EQ(pet.get(), nullptr);
        animal = nullptr;
        // `moved` has taken over the reference of `pet`, and `animal` has let go. Here `root`
        // trades its reference for another to the same Dog, which must survive the exchange.
        root = moved;
        root = root; // self-assignment keeps the object
        EXPECT_EQ(destroyed, 0);
    }
    EXPECT_EQ(destroyed, 1);
}

TEST(Ref, QueriesAcrossTheInterfaceTree)
{
    int destroyed = 0;
    Ref<IInterface> root = MakeRef<Dog>(&destroyed);
    Ref<IAnimal> animal = Query<IAnimal>(root);
    ASSERT_TRUE(animal);
    EXPECT_EQ(animal->Legs(), 4);
    EXPECT_STREQ(Query<IPet>(animal)->Name(), "dog");
    // Dog does not implement IRobot, so the query answers empty, as the next one does for a null
    // pointer.
    EXPECT_FALSE(Query<IRobot>(root));
    EXPECT_FALSE(Query<IPet>(static_cast<IInterface*>(nullptr)));

    // The answer depends on the object: `root` is typed as a plain IInterface, yet its Dog
    // supports IPet.
    EXPECT_TRUE(InterfaceIdOf<IPet>().IsSupportedBy(root));
    EXPECT_FALSE(InterfaceIdOf<IRobot>().IsSupportedBy(root));
    EXPECT_EQ(InterfaceIdOf<IPet>(), InterfaceIdOf<IPet>());
    EXPECT_FALSE(InterfaceIdOf<IPet>() == InterfaceIdOf<IRobot>());
}

} // namespace

namespace {

// A reference converts upward only: going down is a query, which can answer empty.
static_assert(std::is_constructible_v<Ref<IAnimal>, Ref<IPet>>);
static_assert(std::is_constructible_v<Ref<IAnimal>, Ref<IPet>&&>);
static_assert(std::is_assignable_v<Ref<IAnimal>&, Ref<IPet>>);
// An IAnimal need not be an IPet; if this converted, the check that Query makes would be skipped.
static_assert(!std::is_constructible_v<Ref<IPet>, Ref<IAnimal>>);
static_assert(!std::is_constructible_v<Ref<IPet>, Ref<IAnimal>&&>);
static_assert(!std::is_assignable_v<Ref<IPet>&, Ref<IAnimal>>);
static_assert(!std::is_constructible_v<Ref<IRobot>, Ref<IPet>>);

} // namespace
