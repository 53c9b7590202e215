#include <gtest/gtest.h>

#include <cstdlib>
#include <functional>
#include <new>
#include <string>
#include <utility>
#include <vector>

#include "platform/core/collection.h"
#include "platform/core/dictionary.h"

using namespace platform;

namespace {

// Allocations still to succeed before one fails; negative while none is due.
long g_allocationsBeforeFailure = -1;

// Makes the n-th allocation from now on (from 0) fail, once, within a scope.
class FailAllocation {
public:
    explicit FailAllocation(long n) { g_allocationsBeforeFailure = n; }
    ~FailAllocation() { g_allocationsBeforeFailure = -1; }
    FailAllocation(const FailAllocation&) = delete;
    FailAllocation& operator=(const FailAllocation&) = delete;
};

}  // namespace

// The replacements below pair malloc with free, which GCC cannot see through.
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"

void* operator new(std::size_t size)
{
    if (g_allocationsBeforeFailure == 0) {
        g_allocationsBeforeFailure = -1;
        throw std::bad_alloc();
    }
    if (g_allocationsBeforeFailure > 0) --g_allocationsBeforeFailure;
    if (void* memory = std::malloc(size ? size : 1)) return memory;
    throw std::bad_alloc();
}
void operator delete(void* memory) noexcept { std::free(memory); }
void operator delete(void* memory, std::size_t) noexcept { std::free(memory); }

namespace {

// Texts too long to be kept inside a string, so that copying them allocates.
std::string Long(const std::string& text) { return text + std::string(40, '.'); }

struct Containers {
    Dictionary dictionary;
    Collection collection;

    explicit Containers(int entries)
    {
        dictionary.SetValue("number", 7);
        for (int i = 0; i < entries; ++i) {
            dictionary.SetValue(Long("key " + std::to_string(i)),
                                Long("value " + std::to_string(i)));
            collection.Add(Long("item " + std::to_string(i)));
        }
    }
    // What each container holds, as its own accessors give it.
    std::vector<std::string> Contents() const
    {
        std::vector<std::string> contents;
        for (int i = 0; i < dictionary.Count(); ++i) {
            const Variant key = dictionary.Key(i);
            contents.push_back(key.StringValue() + "=" +
                               dictionary.Lookup(key, "(no entry)").StringValue());
        }
        for (int i = 1; i <= collection.Count(); ++i)
            contents.push_back(collection.Item(i).StringValue());
        return contents;
    }
};

struct Change {
    const char* name;
    int entries;  // besides "number"; 3 makes the next entry grow the list
    std::function<void(Containers&)> apply;
};

const Change kChanges[] = {
    {"new key", 2, [](Containers& c) { c.dictionary.SetValue(Long("new"), Long("value")); }},
    {"new key that grows the entries", 3,
     [](Containers& c) { c.dictionary.SetValue(Long("new"), Long("value")); }},
    {"longer text for a key", 3,
     [](Containers& c) { c.dictionary.SetValue(Long("key 1"), Long(Long("longer"))); }},
    {"text for a key that held a number", 3,
     [](Containers& c) { c.dictionary.SetValue("number", Long("text")); }},
    {"item added to a collection", 4, [](Containers& c) { c.collection.Add(Long("new")); }},
};

void PrintTo(const Change& change, std::ostream* out) { *out << change.name; }

class AllocationFailure : public ::testing::TestWithParam<Change> {};

// The change runs with its n-th allocation failing, for every n until it
// succeeds. A change that throws leaves the containers as they were, and they
// go on working.
TEST_P(AllocationFailure, LeavesTheContainersAsTheyWere)
{
    const Change& change = GetParam();
    for (long n = 0;; ++n) {
        Containers containers(change.entries);
        const auto before = containers.Contents();
        bool failed = false;
        try {
            FailAllocation failure(n);
            change.apply(containers);
        } catch (const std::bad_alloc&) {
            failed = true;
        }
        if (!failed) break;
        ASSERT_EQ(containers.Contents(), before) << "allocation " << n;
        ASSERT_FALSE(containers.dictionary.HasKey(Long("new"))) << "allocation " << n;

        change.apply(containers);
        containers.dictionary.SetValue(Long("after"), 1);
        EXPECT_EQ(containers.dictionary.Value(Long("after")), Variant(1)) << "allocation " << n;
        EXPECT_EQ(containers.dictionary.Key(containers.dictionary.Count() - 1),
                  Variant(Long("after")));
    }
}

INSTANTIATE_TEST_SUITE_P(Containers, AllocationFailure, ::testing::ValuesIn(kChanges),
                         [](const ::testing::TestParamInfo<Change>& info) {
                             std::string name = info.param.name;
                             for (char& c : name)
                                 if (c == ' ') c = '_';
                             return name;
                         });

}  // namespace
