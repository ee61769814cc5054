#include "support/sortable_list.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <numeric>
#include <random>
#include <string>
#include <vector>

#include "support/block_arena.h"
#include "support/scratch_memory.h"
#include "support/testing/fixed_memory.h"

namespace support {
namespace {

struct Item {
  int32_t key;
  int32_t id;
};

// Orders items by key, in the direction set; counts its comparisons. With
// keys on it also offers order keys, except for the item with keyless_id.
class ItemList : public SortableList {
 public:
  bool keys = false;
  int32_t keyless_id = -1;
  bool ascending = true;

  bool WrongOrder(const ListNode* a, const ListNode* b) override {
    ++comparisons;
    const int32_t ka = ItemOf(a).key, kb = ItemOf(b).key;
    return ascending ? ka > kb : ka < kb;
  }
  // "key/id" of a node's item.
  std::string Text(const ListNode* node) const {
    return std::to_string(ItemOf(node).key) + "/" + std::to_string(ItemOf(node).id);
  }

  void AddItem(int32_t key, int32_t id) {
    const Item item{key, id};
    ASSERT_EQ(Add(&item, sizeof item), 0);
    Last()->status = static_cast<uint8_t>(id * 7);
  }
  // "key/id:status" for every node, in list order.
  std::vector<std::string> Texts() {
    std::vector<std::string> texts;
    for (ListNode* n = First(); n != nullptr; n = Next(n)) {
      texts.push_back(Text(n) + ":" + std::to_string(n->status));
    }
    return texts;
  }
  std::vector<int32_t> Ids() {
    std::vector<int32_t> ids;
    for (ListNode* n = First(); n != nullptr; n = Next(n)) ids.push_back(ItemOf(n).id);
    return ids;
  }

  // The nodes in list order, by their links; empty when the links do not
  // end at the last node after as many nodes as the list counts.
  std::vector<const ListNode*> Nodes() const {
    std::vector<const ListNode*> nodes;
    for (const ListNode* n = First(); n != nullptr; n = n->next) nodes.push_back(n);
    if (static_cast<int32_t>(nodes.size()) != Count() ||
        (!nodes.empty() && nodes.back() != Last()))
      return {};
    return nodes;
  }

  int64_t comparisons = 0;

 protected:
  // The key's 32 bits with the sign flipped, big-endian, across the two
  // halves of the array (bytes 5 to 8); every byte inverted for descending.
  bool OrderKey(const ListNode* node, OrderKeyBytes& key) override {
    const Item item = ItemOf(node);
    if (!keys || item.id == keyless_id) return false;
    key.fill(0x5A);
    const uint32_t biased = static_cast<uint32_t>(item.key) ^ 0x80000000u;
    for (int i = 0; i < 4; ++i)
      key[static_cast<std::size_t>(5 + i)] = static_cast<uint8_t>(biased >> (24 - 8 * i));
    if (!ascending) {
      for (uint8_t& b : key) b = static_cast<uint8_t>(255 - b);
    }
    return true;
  }

 private:
  // The first item of the payload; a node without one reads as {0, 0}.
  Item ItemOf(const ListNode* node) const {
    std::vector<uint8_t> bytes(static_cast<std::size_t>(PayloadSize(node)));
    CopyPayload(node, bytes.data());
    Item item{};
    if (!bytes.empty())
      std::memcpy(&item, bytes.data(), std::min(bytes.size(), sizeof item));
    return item;
  }
};

// The shell sort exactly as the classic steps go: gap halving from count div
// 2, left-to-right passes over the chain with two cursors, each pass repeated
// while it exchanged anything, exchanges through SwapNodes.
void ClassicSteps(SortableList& list) {
  for (int32_t gap = list.Count() / 2; gap > 0;) {
    bool swapped = false;
    ListNode* left = list.First();
    ListNode* right = left;
    for (int32_t k = 0; k < gap; ++k) right = right->next;
    for (int32_t i = 1; i <= list.Count() - gap; ++i) {
      if (i > 1) {
        left = left->next;
        right = right->next;
      }
      if (list.WrongOrder(left, right)) {
        list.SwapNodes(left, right);
        swapped = true;
      }
    }
    if (!swapped) gap /= 2;
  }
}

void LiteralSort(ItemList& list, bool ascending) {
  list.ascending = ascending;
  ClassicSteps(list);
}

TEST(SortableListTest, FastSortGivesTheLiteralOrder) {
  std::mt19937 random(20240601);
  const std::vector<int32_t> sizes = {0,   1,    2,    3,    4,    5,    6,    7,
                                      8,   9,    10,   11,   15,   16,   17,   31,
                                      33,  64,   100,  127,  128,  129,  255,  500,
                                      777, 1000, 1023, 1500, 2048, 3001, 4096, 4097};
  // 0 stands for keys that are all different (a shuffled permutation).
  const std::vector<int32_t> key_ranges = {1, 2, 3, 10, 1000, 0};
  for (int32_t size : sizes) {
    for (int32_t key_range : key_ranges) {
      for (int shape = 0; shape < 3; ++shape) {  // random, ascending, descending input
        for (bool ascending : {true, false}) {
          for (bool keys : {false, true}) {
            std::uniform_int_distribution<int32_t> key(1, std::max(key_range, 1));
            std::vector<int32_t> input(static_cast<std::size_t>(size));
            for (auto& k : input) k = key(random);
            if (key_range == 0) {
              std::iota(input.begin(), input.end(), 0);
              std::shuffle(input.begin(), input.end(), random);
            }
            if (shape == 1) std::sort(input.begin(), input.end());
            if (shape == 2) std::sort(input.rbegin(), input.rend());
            ItemList literal, fast;
            fast.keys = keys;
            for (int32_t i = 0; i < size; ++i) {
              literal.AddItem(input[static_cast<std::size_t>(i)], i);
              fast.AddItem(input[static_cast<std::size_t>(i)], i);
            }
            LiteralSort(literal, ascending);
            const std::vector<const ListNode*> nodes = fast.Nodes();
            fast.ascending = ascending;
            fast.Sort();
            // The contents move; the nodes and their links stay.
            ASSERT_EQ(fast.Nodes(), nodes);
            ASSERT_EQ(fast.Texts(), literal.Texts())
                << "size " << size << " key range " << key_range << " shape " << shape
                << (ascending ? " ascending" : " descending")
                << (keys ? " with order keys" : "");
            // With a key for every node, the keys alone decide.
            if (keys) {
              EXPECT_EQ(fast.comparisons, 0);
            }
            // Apart from the classic steps: every entry once, each key in
            // order after the one before.
            std::vector<int32_t> ids = fast.Ids();
            for (std::size_t p = 1; p < ids.size(); ++p) {
              const int32_t before = input[static_cast<std::size_t>(ids[p - 1])];
              const int32_t here = input[static_cast<std::size_t>(ids[p])];
              ASSERT_TRUE(ascending ? before <= here : before >= here)
                  << "size " << size << " key range " << key_range << " shape " << shape
                  << " place " << p;
            }
            std::sort(ids.begin(), ids.end());
            std::vector<int32_t> every(static_cast<std::size_t>(size));
            std::iota(every.begin(), every.end(), 0);
            ASSERT_EQ(ids, every);
          }
        }
      }
    }
  }
}

// A list larger than the processor's caches: every node still ends with its
// own entry's payload and status, in order, equal keys in the order the shell
// sort leaves them (the same for a list sorted twice from the same start),
// and the nodes and their links are where they were.
TEST(SortableListTest, ALargeListEndsInOrderWithEveryNodesContents) {
  std::mt19937 random(99);
  std::uniform_int_distribution<int32_t> key(1, 50);
  std::vector<int32_t> keys(300000);
  for (auto& k : keys) k = key(random);
  std::vector<std::vector<int32_t>> results;
  for (int round = 0; round < 2; ++round) {
    ItemList list;
    list.keys = true;
    for (std::size_t i = 0; i < keys.size(); ++i)
      list.AddItem(keys[i], static_cast<int32_t>(i));
    const std::vector<const ListNode*> nodes = list.Nodes();
    ASSERT_EQ(nodes.size(), keys.size());
    list.Sort();
    ASSERT_EQ(list.Nodes(), nodes);
    EXPECT_EQ(ScratchChunksInUse(), 0u);  // a large list's arrays are given back
    std::vector<int32_t> ids;
    int32_t last_key = 0;
    for (ListNode* n = list.First(); n != nullptr; n = list.Next(n)) {
      Item item;
      ASSERT_EQ(list.PayloadSize(n), static_cast<int32_t>(sizeof item));
      list.CopyPayload(n, &item);
      ASSERT_GE(item.key, last_key);
      ASSERT_EQ(item.key, keys[static_cast<std::size_t>(item.id)]);
      ASSERT_EQ(n->status, static_cast<uint8_t>(item.id * 7));
      last_key = item.key;
      ids.push_back(item.id);
    }
    std::vector<int32_t> sorted_ids = ids;
    std::sort(sorted_ids.begin(), sorted_ids.end());
    for (std::size_t i = 0; i < sorted_ids.size(); ++i)
      ASSERT_EQ(sorted_ids[i], static_cast<int32_t>(i));
    results.push_back(ids);
  }
  EXPECT_EQ(results[0], results[1]);
}

// 65,537 entries with 32,768 distinct keys: each entry's rank and place fill
// all 32 bits of the sort's packed entries, so the highest rank has no room
// above it there.
TEST(SortableListTest, RanksThatFillTheWholeEntryKeepTheLiteralOrder) {
  std::mt19937 random(7);
  std::vector<int32_t> input(65537);
  for (std::size_t i = 0; i < input.size(); ++i)
    input[i] = static_cast<int32_t>(i % 32768);
  std::shuffle(input.begin(), input.end(), random);
  ItemList literal, fast;
  fast.keys = true;
  for (std::size_t i = 0; i < input.size(); ++i) {
    literal.AddItem(input[i], static_cast<int32_t>(i));
    fast.AddItem(input[i], static_cast<int32_t>(i));
  }
  LiteralSort(literal, true);
  fast.Sort();
  EXPECT_EQ(fast.Ids(), literal.Ids());
}

// Lists whose keys nearly all differ are ranked by one sort of every key
// once tens of thousands of distinct keys have come: all keys different,
// some repeated, and a node without a key after that point.
TEST(SortableListTest, ListsOfMostlyDistinctKeysKeepTheLiteralOrder) {
  struct Case {
    const char* name;
    int32_t repeat_every;  // every so many entries take the key before (0: never)
    int32_t keyless_id;
  };
  const Case cases[] = {{"all different", 0, -1},
                        {"some repeated", 7, -1},
                        {"one without a key", 7, 39500}};
  for (const Case& c : cases) {
    std::mt19937 random(11);
    std::vector<int32_t> input(40000);
    std::iota(input.begin(), input.end(), 0);
    std::shuffle(input.begin(), input.end(), random);
    for (std::size_t i = 1; c.repeat_every > 0 && i < input.size(); ++i) {
      if (i % static_cast<std::size_t>(c.repeat_every) == 0) input[i] = input[i - 1];
    }
    ItemList literal, fast;
    fast.keys = true;
    fast.keyless_id = c.keyless_id;
    for (std::size_t i = 0; i < input.size(); ++i) {
      literal.AddItem(input[i], static_cast<int32_t>(i));
      fast.AddItem(input[i], static_cast<int32_t>(i));
    }
    LiteralSort(literal, false);
    fast.ascending = false;
    fast.Sort();
    EXPECT_EQ(fast.Texts(), literal.Texts()) << c.name;
  }
}

// Payloads of every size move with their sizes: long ones the sort still
// carries in its short form, ones too long for it (2048 bytes or more), and
// none at all.
// Entries whose payload is a 16-byte order key and an id: the ranking's
// sort sees keys that differ anywhere in their bytes.
class KeyList : public SortableList {
 public:
  bool use_keys = true;
  bool WrongOrder(const ListNode* a, const ListNode* b) override {
    return std::memcmp(a->payload, b->payload, 16) > 0;
  }
  void AddEntry(const OrderKeyBytes& key, int32_t id) {
    uint8_t bytes[20];
    std::memcpy(bytes, key.data(), 16);
    std::memcpy(bytes + 16, &id, sizeof id);
    ASSERT_EQ(Add(bytes, sizeof bytes), 0);
  }
  std::vector<int32_t> Ids() const {
    std::vector<int32_t> ids;
    for (const ListNode* n = First(); n != nullptr; n = n->next) {
      int32_t id;
      std::memcpy(&id, n->payload + 16, sizeof id);
      ids.push_back(id);
    }
    return ids;
  }

 protected:
  bool OrderKey(const ListNode* node, OrderKeyBytes& key) override {
    std::memcpy(key.data(), node->payload, 16);
    return use_keys;
  }
};

// Keys of every shape the ranking tells apart by their leading differing
// bits, and lengths on both sides of where it changes how it sorts: keys
// alike in those bits but not in the rest must still be ordered whole.
TEST(SortableListTest, KeysDifferingAnywhereKeepTheLiteralOrder) {
  enum Shape {
    kAllDistinct,  // random in every byte
    kAllEqual,
    kFewDistinct,  // five keys
    kTiedPrefix,   // the first 8 bytes from three, the last byte from four
    kFarApart,     // differing in the first bit and the last byte only
    kNames,        // digits and ".ZIP", as file names
    kSpreadBits,   // one random bit in each byte
    kManyRuns,     // 2, 256 and 150 values in the first three bytes
  };
  const std::vector<int32_t> sizes = {1,   2,   3,   16,   17,   24,   25,  100,
                                      255, 256, 257, 1000, 2500, 4096, 4097};
  std::mt19937 random(4242);
  auto key_of = [&random](Shape shape, const std::vector<OrderKeyBytes>& pool) {
    OrderKeyBytes key{};
    switch (shape) {
      case kAllDistinct:
        for (uint8_t& b : key) b = static_cast<uint8_t>(random());
        break;
      case kAllEqual:
        key.fill(0x41);
        break;
      case kFewDistinct:
        key = pool[random() % 5];
        break;
      case kTiedPrefix:
        key = pool[random() % 3];
        key[15] = static_cast<uint8_t>(random() % 4);
        break;
      case kFarApart:
        key.fill(0x33);
        key[0] = random() % 2 == 0 ? 0x00 : 0x80;
        key[15] = static_cast<uint8_t>(random());
        break;
      case kNames: {
        const std::string name = std::to_string(random() % 100000000) + ".ZIP";
        key[0] = 1;
        std::memcpy(key.data() + 1, name.data(), name.size());
        key[13] = static_cast<uint8_t>(name.size());
        break;
      }
      case kSpreadBits:
        for (std::size_t i = 0; i < key.size(); ++i)
          key[i] = static_cast<uint8_t>(0x10 | (random() % 2) << (i % 8));
        break;
      case kManyRuns:
        for (uint8_t& b : key) b = static_cast<uint8_t>(random());
        key[0] = static_cast<uint8_t>(random() % 2);
        key[2] = static_cast<uint8_t>(random() % 150);
        break;
    }
    return key;
  };
  for (int shape = kAllDistinct; shape <= kManyRuns; ++shape) {
    std::vector<OrderKeyBytes> pool(5);
    for (auto& key : pool) {
      for (uint8_t& b : key) b = static_cast<uint8_t>(random());
    }
    std::vector<int32_t> shape_sizes = sizes;
    if (shape == kFarApart || shape == kAllDistinct || shape == kManyRuns)
      shape_sizes.push_back(40000);
    for (int32_t size : shape_sizes) {
      KeyList literal, fast;
      for (int32_t i = 0; i < size; ++i) {
        const OrderKeyBytes key = key_of(static_cast<Shape>(shape), pool);
        literal.AddEntry(key, i);
        fast.AddEntry(key, i);
      }
      literal.use_keys = false;
      ClassicSteps(literal);
      fast.Sort();
      ASSERT_EQ(fast.Ids(), literal.Ids()) << "shape " << shape << " size " << size;
    }
  }
}

TEST(SortableListTest, LongAndMissingPayloadsMoveWithTheirSizes) {
  struct Case {
    const char* name;
    int32_t longest;  // payloads of sizeof(Item) up to this many bytes
  };
  for (const Case c : {Case{"up to 2047 bytes", 2047}, Case{"up to 2400 bytes", 2400}}) {
    for (const bool keys : {false, true}) {
      ItemList literal, fast;
      fast.keys = keys;
      for (int32_t i = 0; i < 300; ++i) {
        const Item item{(i * 37) % 11, i};
        std::vector<uint8_t> bytes(
            sizeof item +
            static_cast<std::size_t>((i * 997) % (c.longest - sizeof item + 1)));
        if (i == 1) bytes.resize(static_cast<std::size_t>(c.longest));
        std::memcpy(bytes.data(), &item, sizeof item);
        for (ItemList* list : {&literal, &fast}) {
          ASSERT_EQ(i % 50 == 3
                        ? list->Add(nullptr, 0)
                        : list->Add(bytes.data(), static_cast<int32_t>(bytes.size())),
                    0);
          list->Last()->status = static_cast<uint8_t>(i);
        }
      }
      LiteralSort(literal, true);
      fast.Sort();
      std::vector<int32_t> literal_sizes, fast_sizes;
      for (ListNode* n = literal.First(); n != nullptr; n = n->next)
        literal_sizes.push_back(literal.PayloadSize(n));
      for (ListNode* n = fast.First(); n != nullptr; n = n->next)
        fast_sizes.push_back(fast.PayloadSize(n));
      EXPECT_EQ(fast.Texts(), literal.Texts()) << c.name << (keys ? ", order keys" : "");
      EXPECT_EQ(fast_sizes, literal_sizes) << c.name << (keys ? ", order keys" : "");
    }
  }
}

TEST(SortableListTest, OneNodeWithoutAKeyMeansWrongOrderDecides) {
  for (int32_t keyless : {0, 17, 39}) {
    ItemList literal, fast;
    fast.keys = true;
    fast.keyless_id = keyless;
    for (int32_t i = 0; i < 40; ++i) {
      literal.AddItem((i * 7) % 5, i);
      fast.AddItem((i * 7) % 5, i);
    }
    LiteralSort(literal, false);
    fast.ascending = false;
    fast.Sort();
    EXPECT_EQ(fast.Texts(), literal.Texts()) << "keyless " << keyless;
    EXPECT_GT(fast.comparisons, 0);
  }
}

TEST(SortableListTest, SmallCasesEndInTheClassicOrder) {
  struct Case {
    std::vector<int32_t> keys;
    std::vector<int32_t> ids;  // the order the ids end in, ascending
  };
  const std::vector<Case> cases = {
      {{5, 4, 3, 2, 1}, {4, 3, 2, 1, 0}},
      {{1, 2, 2, 0}, {3, 0, 2, 1}},  // the two 2s end second first
      {{2, 1}, {1, 0}},
      {{1, 2}, {0, 1}},
      {{7}, {0}},
      {{}, {}},
  };
  for (const auto& c : cases) {
    ItemList list;
    for (std::size_t i = 0; i < c.keys.size(); ++i) {
      list.AddItem(c.keys[i], static_cast<int32_t>(i));
    }
    list.Sort();
    EXPECT_EQ(list.Ids(), c.ids);
    EXPECT_TRUE(list.Sorted());
  }
}

TEST(SortableListTest, SortedFlag) {
  ItemList list;
  EXPECT_TRUE(list.Sorted());

  // Under two nodes only the flag is set.
  list.AddItem(3, 0);
  EXPECT_FALSE(list.Sorted());
  list.ascending = false;
  list.Sort();
  EXPECT_TRUE(list.Sorted());
  EXPECT_EQ(list.comparisons, 0);

  list.AddItem(5, 1);
  list.AddItem(4, 2);
  EXPECT_FALSE(list.Sorted());
  list.Sort();
  EXPECT_EQ(list.Ids(), (std::vector<int32_t>{1, 2, 0}));
  EXPECT_TRUE(list.Sorted());

  // Sorted already: nothing is compared, nothing moves.
  list.comparisons = 0;
  list.ascending = true;
  list.Sort();
  EXPECT_EQ(list.comparisons, 0);
  EXPECT_EQ(list.Ids(), (std::vector<int32_t>{1, 2, 0}));

  // A change makes the list unsorted, so the sort runs again.
  list.AddItem(1, 9);
  EXPECT_FALSE(list.Sorted());
  list.Sort();
  EXPECT_EQ(list.Ids(), (std::vector<int32_t>{9, 0, 2, 1}));
  list.FreePayload(list.First());
  EXPECT_FALSE(list.Sorted());
  list.ascending = false;
  list.Sort();
  EXPECT_EQ(list.Ids(), (std::vector<int32_t>{1, 2, 0, 0}));  // no payload: {0, 0}
  EXPECT_EQ(list.PayloadSize(list.Last()), 0);
}

TEST(SortableListTest, AddLinksInOrderAndCopiesPayloads) {
  ItemList list;
  EXPECT_EQ(list.First(), nullptr);
  Item item{10, 1};
  ASSERT_EQ(list.Add(&item, sizeof item), 0);
  item = Item{20, 2};  // the caller's buffer may be reused at once
  ASSERT_EQ(list.Add(&item, sizeof item), 0);
  ASSERT_EQ(list.Add(nullptr, 0), 0);  // no payload at all

  EXPECT_EQ(list.Count(), 3);
  EXPECT_EQ(list.Current(), list.Last());
  EXPECT_EQ(list.LargestPayload(), static_cast<int32_t>(sizeof(Item)));
  ListNode* first = list.First();
  ListNode* second = list.Next(first);
  ListNode* third = list.Next(second);
  EXPECT_EQ(list.Next(third), nullptr);
  EXPECT_EQ(list.Last(), third);
  EXPECT_EQ(list.Text(first), "10/1");
  EXPECT_EQ(list.Text(second), "20/2");
  EXPECT_EQ(second->status, 0);

  EXPECT_EQ(list.PayloadSize(third), 0);
  EXPECT_EQ(list.PayloadSize(nullptr), 0);
  Item untouched{-1, -1};
  list.CopyPayload(third, &untouched);
  EXPECT_EQ(untouched.key, -1);
}

TEST(SortableListTest, AddReportsMemoryShortage) {
  ItemList list;
  list.AddItem(1, 1);
  testing::FixedMemory memory(kListNodeSize - 1);
  const Item item{2, 2};

  // Not even a node fits: nothing changes.
  EXPECT_EQ(list.Add(&item, sizeof item), 1);
  EXPECT_EQ(list.Count(), 1);
  EXPECT_EQ(list.Next(list.First()), nullptr);

  // A node fits but the payload does not: the node is there without one.
  memory.Set(kListNodeSize);
  const std::vector<uint8_t> large(kListNodeSize + 1, 0xAB);
  EXPECT_EQ(list.Add(large.data(), static_cast<int32_t>(large.size())), 2);
  EXPECT_EQ(list.Count(), 2);
  EXPECT_EQ(list.PayloadSize(list.Last()), 0);
  EXPECT_EQ(list.Last()->payload, nullptr);
  EXPECT_EQ(list.LargestPayload(), static_cast<int32_t>(sizeof item));  // unchanged
}

TEST(SortableListTest, SwapLosesNothingWhenMemoryIsShort) {
  ItemList list;
  list.AddItem(1, 1);
  list.AddItem(2, 2);
  ASSERT_EQ(list.Add(nullptr, 0), 0);
  testing::FixedMemory memory(0);
  ListNode* a = list.First();
  ListNode* b = list.Next(a);
  ListNode* empty = list.Last();
  list.SwapNodes(a, b);
  EXPECT_EQ(list.Texts(), (std::vector<std::string>{"2/2:14", "1/1:7", "0/0:0"}));
  list.SwapNodes(a, empty);
  EXPECT_EQ(list.PayloadSize(a), 0);
  EXPECT_EQ(list.Text(empty), "2/2");
  EXPECT_EQ(empty->status, 14);
  // Sorting with no memory to spare works on the nodes in place.
  memory.Set(INT64_MAX);
  list.AddItem(0, 3);
  memory.Set(0);
  list.Sort();
  EXPECT_EQ(list.Ids(), (std::vector<int32_t>{0, 3, 1, 2}));
}

// Without room for the fast sort's arrays the list is sorted in place, by
// WrongOrder and SwapNodes, into the same order: where the memory source has
// too little free, and where a large list's arrays get no large chunk (it
// then holds none after).
TEST(SortableListTest, ShortOfMemoryTheSortWorksInPlaceToTheSameOrder) {
  class NoChunks : public LargeChunkSource {
   public:
    void* Allocate(std::size_t) override { return nullptr; }
    void Free(void*, std::size_t) override {}
  } no_chunks;
  struct Case {
    int32_t entries;
    bool ascending;
    bool refuse_chunks;
  };
  for (const Case& c :
       {Case{700, true, false}, Case{700, false, false}, Case{40000, true, true}}) {
    std::mt19937 random(7);
    std::uniform_int_distribution<int32_t> key(1, 20);
    ItemList literal, short_of_memory;
    short_of_memory.keys = true;
    for (int32_t i = 0; i < c.entries; ++i) {
      const int32_t k = key(random);
      literal.AddItem(k, i);
      short_of_memory.AddItem(k, i);
    }
    LiteralSort(literal, c.ascending);
    short_of_memory.ascending = c.ascending;
    if (c.refuse_chunks) {
      LargeChunkSource& before = TheLargeChunkSource();
      SetLargeChunkSource(&no_chunks);
      short_of_memory.Sort();
      SetLargeChunkSource(&before);
    } else {
      testing::FixedMemory memory(4096);
      short_of_memory.Sort();
    }
    EXPECT_EQ(short_of_memory.Texts(), literal.Texts()) << c.entries;
    EXPECT_GT(short_of_memory.comparisons, 0);  // the keys alone did not decide
    EXPECT_EQ(ScratchChunksInUse(), 0u);
  }
}

TEST(SortableListTest, FreeAllEmptiesTheListAndKeepsTheSortedFlag) {
  ItemList list;
  list.FreeAll();  // nothing to do on an empty list
  EXPECT_EQ(list.Count(), 0);
  for (int32_t i = 0; i < 5; ++i) list.AddItem(5 - i, i);
  list.ascending = false;
  list.Sort();
  list.FreeAll();
  EXPECT_EQ(list.First(), nullptr);
  EXPECT_EQ(list.Last(), nullptr);
  EXPECT_EQ(list.Current(), nullptr);
  EXPECT_EQ(list.Count(), 0);
  EXPECT_TRUE(list.Sorted());
  EXPECT_EQ(list.LargestPayload(), static_cast<int32_t>(sizeof(Item)));
  // The list is usable again.
  list.AddItem(8, 8);
  EXPECT_EQ(list.Count(), 1);
  EXPECT_EQ(list.First(), list.Last());
}

}  // namespace
}  // namespace support
