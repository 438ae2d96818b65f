// The R-tree of the collision trees: the split of a full leaf, searches against a brute-force scan
// through random inserts, moves and removals, touching boxes, and the node pool.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <random>
#include <vector>

#include "world/rtree.h"

namespace {

using Tree = RTree<int32_t, float, float, 6, 2>;
using Rect = Tree::Rect;

Rect Box(float x, float y, float w, float h) {
    return Rect{{x, y}, {x + w, y + h}};
}

std::vector<int32_t> Found(Tree& tree, const Rect& query) {
    std::vector<int32_t> found;
    tree.Search(query, [&](int32_t data) {
        found.push_back(data);
        return true;
    });
    std::sort(found.begin(), found.end());
    return found;
}

// Every child is one level below its parent, every inner box covers its child's boxes, every node
// below the root and every inner root holds 2 to 6 branches -> the number of leaf entries.
int32_t CheckNode(const Tree::Node* node, bool root) {
    EXPECT_LE(node->count, 6);
    if (node->IsLeaf()) {
        EXPECT_TRUE(root || node->count >= 2) << "a leaf below the root holds two entries at least";
        return node->count;
    }
    EXPECT_GE(node->count, 2) << "an inner root holds two branches at least";
    int32_t entries = 0;
    for (int32_t i = 0; i < node->count; ++i) {
        const Tree::Node* child = node->branch[i].child;
        EXPECT_EQ(child->level, node->level - 1);
        for (int32_t k = 0; k < child->count; ++k) {
            const Rect& inner = child->branch[k].rect;
            const Rect& outer = node->branch[i].rect;
            EXPECT_TRUE(outer.min[0] <= inner.min[0] && outer.min[1] <= inner.min[1] &&
                        outer.max[0] >= inner.max[0] && outer.max[1] >= inner.max[1]);
        }
        entries += CheckNode(child, false);
    }
    return entries;
}

TEST(RTreeTest, TheSeventhEntryOfALeafSplitsItIntoTwoLeavesUnderANewRoot) {
    Tree tree;
    // Two clusters far apart: the split keeps them apart.
    const Rect boxes[7] = {Box(0, 0, 4, 4),  Box(500, 0, 4, 4), Box(5, 5, 4, 4), Box(505, 5, 4, 4),
                           Box(10, 0, 4, 4), Box(510, 0, 4, 4), Box(0, 10, 4, 4)};
    for (int32_t i = 0; i < 6; ++i) tree.Insert(boxes[i], i);
    EXPECT_EQ(tree.Height(), 1);
    EXPECT_EQ(tree.NodeCount(), 1);
    tree.Insert(boxes[6], 6);

    const Tree::Node* root = tree.Root();
    ASSERT_EQ(root->level, 1);
    ASSERT_EQ(root->count, 2);
    std::vector<std::vector<int32_t>> leaves;
    for (int32_t i = 0; i < 2; ++i) {
        const Tree::Node* leaf = root->branch[i].child;
        EXPECT_TRUE(leaf->IsLeaf());
        EXPECT_GE(leaf->count, 2);
        std::vector<int32_t> data;
        for (int32_t k = 0; k < leaf->count; ++k) data.push_back(leaf->branch[k].data);
        std::sort(data.begin(), data.end());
        leaves.push_back(data);
    }
    std::sort(leaves.begin(), leaves.end());
    EXPECT_EQ(leaves, (std::vector<std::vector<int32_t>>{{0, 2, 4, 6}, {1, 3, 5}}));
    EXPECT_EQ(tree.NodeCount(), 3);
}

TEST(RTreeTest, TouchingBoxesOverlapAndTheCallbackStopsTheSearch) {
    Tree tree;
    tree.Insert(Box(0, 0, 10, 10), 1);
    tree.Insert(Box(20, 0, 10, 10), 2);
    tree.Insert(Box(0, 20, 10, 10), 3);
    EXPECT_EQ(Found(tree, Box(10, 10, 0, 0)), (std::vector<int32_t>{1})) << "a corner touches";
    EXPECT_EQ(Found(tree, Box(10, 0, 10, 5)), (std::vector<int32_t>{1, 2})) << "edges touch on both sides";
    EXPECT_EQ(Found(tree, Box(11, 11, 8, 8)), (std::vector<int32_t>{}));

    int32_t calls = 0;
    const int32_t met = tree.Search(Box(-100, -100, 200, 200), [&](int32_t) { return ++calls < 2; });
    EXPECT_EQ(calls, 2);
    EXPECT_EQ(met, 2);
    EXPECT_FALSE(tree.m_busy) << "the busy flag is only held while searching";
}

TEST(RTreeTest, RemovalFindsTheEntryByItsDataUnderTheGivenBox) {
    Tree tree;
    for (int32_t i = 0; i < 20; ++i) tree.Insert(Box(static_cast<float>(i * 10), 0, 5, 5), i);
    EXPECT_TRUE(tree.Remove(Box(1000, 1000, 1, 1), 7)) << "no inner box overlaps: not found";
    EXPECT_FALSE(tree.Remove(Box(70, 0, 1, 1), 7)) << "any box over the entry finds it";
    EXPECT_TRUE(tree.Remove(tree.Cover(), 7)) << "gone";
    EXPECT_TRUE(tree.Remove(tree.Cover(), 99));
    EXPECT_EQ(CheckNode(tree.Root(), true), 19);
}

TEST(RTreeTest, RandomInsertsMovesAndRemovalsMatchABruteForceScan) {
    constexpr int32_t kCount = 10000;
    std::mt19937 random(20240611);
    std::uniform_real_distribution<float> position(0, 4000), size(0, 40);
    Tree tree;
    std::vector<Rect> boxes(kCount);
    std::vector<bool> live(kCount, false);

    auto brute = [&](const Rect& q) {
        std::vector<int32_t> found;
        for (int32_t i = 0; i < kCount; ++i) {
            if (live[i] && Tree::Overlap(boxes[i], q)) found.push_back(i);
        }
        return found;
    };
    auto checkQueries = [&](int n) {
        for (int k = 0; k < n; ++k) {
            const Rect q = Box(position(random), position(random), size(random) * 5, size(random) * 5);
            ASSERT_EQ(Found(tree, q), brute(q));
        }
    };

    for (int32_t i = 0; i < kCount; ++i) {
        boxes[i] = Box(position(random), position(random), size(random), size(random));
        tree.Insert(boxes[i], i);
        live[i] = true;
    }
    checkQueries(200);
    EXPECT_EQ(CheckNode(tree.Root(), true), kCount);

    // Moves: removal under the old box, insertion under the new one.
    for (int32_t step = 0; step < kCount; ++step) {
        const int32_t i = static_cast<int32_t>(random() % kCount);
        ASSERT_FALSE(tree.Remove(boxes[i], i));
        boxes[i] = Box(position(random), position(random), size(random), size(random));
        tree.Insert(boxes[i], i);
    }
    checkQueries(200);

    // Removals in random order, half under their own box and half under the tree's cover.
    std::vector<int32_t> order(kCount);
    for (int32_t i = 0; i < kCount; ++i) order[i] = i;
    std::shuffle(order.begin(), order.end(), random);
    for (int32_t n = 0; n < kCount; ++n) {
        const int32_t i = order[n];
        ASSERT_FALSE(tree.Remove(n % 2 ? tree.Cover() : boxes[i], i));
        live[i] = false;
        if (n % 2500 == 0) {
            checkQueries(50);
            EXPECT_EQ(CheckNode(tree.Root(), true), kCount - n - 1);
        }
    }
    EXPECT_TRUE(tree.Empty());
    EXPECT_EQ(tree.Height(), 1);
    EXPECT_EQ(tree.NodeCount(), 1) << "one empty root is left";
}

} // namespace
