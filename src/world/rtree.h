// RTree: a Guttman R-tree over axis-aligned boxes with the quadratic split, the spatial index of
// the collision trees (collision_lists.h instantiates it with instance pointers, float boxes and
// float areas, at most 6 and at least 2 branches per node).
//
// Invariants:
//   - every node but the root holds MINNODES to MAXNODES branches; the root holds 0 to MAXNODES and
//     is a leaf (level 0) or holds at least two branches;
//   - a leaf's branches carry data, an inner node's branches carry children one level lower, and
//     each inner branch's box covers every box below it;
//   - a box's measure is its area; boxes that only touch overlap.
//
// Nodes come from blocks of 1024 with a free list, so inserts and removals do not allocate once the
// blocks exist. Search sets the busy flag for its duration; the owner of the tree checks it before
// changing the tree, so a search callback never sees the tree change under it.
#pragma once

#include <cstdint>
#include <type_traits>
#include <vector>

template <typename DATA, typename ELEM, typename AREA, int MAXNODES, int MINNODES>
class RTree {
    static_assert(MINNODES >= 1 && MINNODES <= MAXNODES / 2, "a split must leave both nodes at least full");
    static_assert(std::is_trivially_copyable_v<DATA>, "leaf data shares its place with a child pointer");

public:
    static constexpr int32_t kBlockNodes = 1024;

    struct Rect {
        ELEM min[2];
        ELEM max[2];
    };
    struct Node;
    struct Branch {
        Rect rect;
        union {
            Node* child; // inner nodes
            DATA data;   // leaves
        };
    };
    struct Node {
        int32_t count; // branches in use
        int32_t level; // 0 for leaves; -1 in a fresh node until set
        Branch branch[MAXNODES];
        bool IsLeaf() const { return level == 0; }
    };

    RTree() { m_root = AllocNode(0); }
    virtual ~RTree() {
        for (Node* block : m_blocks) delete[] block;
    }
    RTree(const RTree&) = delete;
    RTree& operator=(const RTree&) = delete;

    void Insert(const Rect& rect, const DATA& data) {
        Branch branch;
        branch.rect = rect;
        branch.data = data;
        InsertBranch(branch, 0);
    }

    // Removes the entry of the data, looked for below the inner boxes that overlap rect and found by
    // its data alone -> true when it was not found.
    bool Remove(const Rect& rect, const DATA& data) {
        m_reinsert.clear();
        if (RemoveRec(rect, data, m_root)) return true;
        // The entries of underfull nodes go back in at their own levels, last remembered first.
        while (!m_reinsert.empty()) {
            Node* node = m_reinsert.back();
            m_reinsert.pop_back();
            for (int32_t i = 0; i < node->count; ++i) InsertBranch(node->branch[i], node->level);
            FreeNode(node);
        }
        if (m_root->count == 1 && !m_root->IsLeaf()) {
            Node* child = m_root->branch[0].child;
            FreeNode(m_root);
            m_root = child;
        }
        return false;
    }

    // Calls callback(data) for every leaf entry whose box overlaps rect, in tree order, until it
    // returns false -> the number of overlapping entries met.
    template <typename F>
    int32_t Search(const Rect& rect, F&& callback) {
        const bool wasBusy = m_busy;
        m_busy = true;
        int32_t found = 0;
        SearchRec(m_root, rect, found, callback);
        m_busy = wasBusy;
        return found;
    }

    // Calls f(rect, data) for every leaf entry.
    template <typename F>
    void ForEach(F&& f) const {
        ForEachRec(m_root, f);
    }

    // The union of the root's boxes (all zero for an empty tree).
    Rect Cover() const { return NodeCover(m_root); }
    bool Empty() const { return m_root->count == 0; }
    int32_t Height() const { return m_root->level + 1; }
    // Nodes taken from the pool and not returned.
    int32_t NodeCount() const { return m_nodesInUse; }
    const Node* Root() const { return m_root; }

    // Set while the collision pass or a query searches the tree.
    bool m_busy = false;

    static bool Overlap(const Rect& a, const Rect& b) {
        return !(a.min[0] > b.max[0] || b.min[0] > a.max[0] || a.min[1] > b.max[1] || b.min[1] > a.max[1]);
    }
    static AREA Area(const Rect& r) {
        return static_cast<AREA>(r.max[0] - r.min[0]) * static_cast<AREA>(r.max[1] - r.min[1]);
    }
    static Rect Combine(const Rect& a, const Rect& b) {
        Rect r;
        for (int k = 0; k < 2; ++k) {
            r.min[k] = a.min[k] < b.min[k] ? a.min[k] : b.min[k];
            r.max[k] = a.max[k] > b.max[k] ? a.max[k] : b.max[k];
        }
        return r;
    }

private:
    // --- the node pool ---------------------------------------------------------------------------
    Node* AllocNode(int32_t level) {
        Node* node;
        if (m_free) {
            node = m_free;
            m_free = node->branch[0].child;
        } else {
            if (m_blocks.empty() || m_lastBlockUsed == kBlockNodes) {
                m_blocks.push_back(new Node[kBlockNodes]);
                m_lastBlockUsed = 0;
            }
            node = &m_blocks.back()[m_lastBlockUsed++];
        }
        node->count = 0;
        node->level = level;
        ++m_nodesInUse;
        return node;
    }
    void FreeNode(Node* node) {
        node->count = 0;
        node->level = -1;
        node->branch[0].child = m_free;
        m_free = node;
        --m_nodesInUse;
    }

    static Rect NodeCover(const Node* node) {
        if (node->count == 0) return Rect{{0, 0}, {0, 0}};
        Rect r = node->branch[0].rect;
        for (int32_t i = 1; i < node->count; ++i) r = Combine(r, node->branch[i].rect);
        return r;
    }

    // --- insertion -----------------------------------------------------------------------------------
    // Adds a branch to a node of the given level, splitting up to a new root when needed.
    void InsertBranch(const Branch& branch, int32_t level) {
        Node* split = nullptr;
        if (!InsertRec(branch, m_root, &split, level)) return;
        Node* root = AllocNode(m_root->level + 1);
        Branch b;
        b.rect = NodeCover(m_root);
        b.child = m_root;
        AddBranch(b, root, nullptr);
        b.rect = NodeCover(split);
        b.child = split;
        AddBranch(b, root, nullptr);
        m_root = root;
    }

    // -> true when the node split (the new sibling in *split).
    bool InsertRec(const Branch& branch, Node* node, Node** split, int32_t level) {
        if (node->level > level) {
            const int32_t index = PickBranch(branch.rect, node);
            Branch& chosen = node->branch[index];
            Node* other = nullptr;
            if (!InsertRec(branch, chosen.child, &other, level)) {
                chosen.rect = Combine(branch.rect, chosen.rect);
                return false;
            }
            chosen.rect = NodeCover(chosen.child);
            Branch added;
            added.rect = NodeCover(other);
            added.child = other;
            return AddBranch(added, node, split);
        }
        return AddBranch(branch, node, split);
    }

    // -> true when the node was full and split.
    bool AddBranch(const Branch& branch, Node* node, Node** split) {
        if (node->count < MAXNODES) {
            node->branch[node->count++] = branch;
            return false;
        }
        SplitNode(node, branch, split);
        return true;
    }

    // The branch whose box grows least to take rect; ties to the smaller area, then the first.
    static int32_t PickBranch(const Rect& rect, const Node* node) {
        int32_t best = 0;
        AREA bestGrowth = 0, bestArea = 0;
        for (int32_t i = 0; i < node->count; ++i) {
            const Rect& r = node->branch[i].rect;
            const AREA area = Area(r);
            const AREA growth = Area(Combine(rect, r)) - area;
            if (i == 0 || growth < bestGrowth || (growth == bestGrowth && area < bestArea)) {
                best = i;
                bestGrowth = growth;
                bestArea = area;
            }
        }
        return best;
    }

    // --- the quadratic split -------------------------------------------------------------------------
    static constexpr int32_t kTotal = MAXNODES + 1;

    struct Partition {
        Branch branches[kTotal];
        int32_t group[kTotal]; // -1 unassigned
        int32_t count[2];
        Rect cover[2];
        AREA area[2];
    };

    void SplitNode(Node* node, const Branch& branch, Node** split) {
        Partition p;
        for (int32_t i = 0; i < MAXNODES; ++i) p.branches[i] = node->branch[i];
        p.branches[MAXNODES] = branch;
        ChoosePartition(p);
        *split = AllocNode(node->level);
        node->count = 0;
        for (int32_t i = 0; i < kTotal; ++i)
            AddBranch(p.branches[i], p.group[i] == 0 ? node : *split, nullptr);
    }

    static void Classify(Partition& p, int32_t index, int32_t group) {
        p.group[index] = group;
        const Rect& r = p.branches[index].rect;
        p.cover[group] = p.count[group] == 0 ? r : Combine(r, p.cover[group]);
        p.area[group] = Area(p.cover[group]);
        ++p.count[group];
    }

    static void ChoosePartition(Partition& p) {
        for (int32_t i = 0; i < kTotal; ++i) p.group[i] = -1;
        p.count[0] = p.count[1] = 0;
        p.area[0] = p.area[1] = 0;

        // Seeds: the pair whose union wastes most area, the first such pair on ties.
        int32_t seed0 = 0, seed1 = 1;
        AREA worst = 0;
        bool first = true;
        for (int32_t a = 0; a < kTotal - 1; ++a) {
            for (int32_t b = a + 1; b < kTotal; ++b) {
                const Rect& ra = p.branches[a].rect;
                const Rect& rb = p.branches[b].rect;
                const AREA waste = Area(Combine(ra, rb)) - Area(ra) - Area(rb);
                if (first || waste > worst) {
                    worst = waste;
                    seed0 = a;
                    seed1 = b;
                    first = false;
                }
            }
        }
        Classify(p, seed0, 0);
        Classify(p, seed1, 1);

        constexpr int32_t kFull = kTotal - MINNODES;
        while (p.count[0] + p.count[1] < kTotal && p.count[0] < kFull && p.count[1] < kFull) {
            int32_t chosen = -1, chosenGroup = 0;
            AREA biggest = 0;
            for (int32_t i = 0; i < kTotal; ++i) {
                if (p.group[i] >= 0) continue;
                const Rect& r = p.branches[i].rect;
                const AREA growth0 = Area(Combine(r, p.cover[0])) - p.area[0];
                const AREA growth1 = Area(Combine(r, p.cover[1])) - p.area[1];
                AREA diff = growth1 - growth0;
                int32_t group = 0;
                if (diff < 0) {
                    group = 1;
                    diff = -diff;
                }
                if (chosen < 0 || diff > biggest) {
                    chosen = i;
                    chosenGroup = group;
                    biggest = diff;
                } else if (diff == biggest && p.count[group] < p.count[chosenGroup]) {
                    chosen = i;
                    chosenGroup = group;
                }
            }
            Classify(p, chosen, chosenGroup);
        }
        // One group is full: the rest go to the other.
        if (p.count[0] + p.count[1] < kTotal) {
            const int32_t rest = p.count[0] >= kFull ? 1 : 0;
            for (int32_t i = 0; i < kTotal; ++i) {
                if (p.group[i] < 0) Classify(p, i, rest);
            }
        }
    }

    // --- removal -------------------------------------------------------------------------------------
    // -> true when not found below the node.
    bool RemoveRec(const Rect& rect, const DATA& data, Node* node) {
        if (!node->IsLeaf()) {
            for (int32_t i = 0; i < node->count; ++i) {
                if (!Overlap(rect, node->branch[i].rect)) continue;
                Node* child = node->branch[i].child;
                if (RemoveRec(rect, data, child)) continue;
                if (child->count >= MINNODES) {
                    node->branch[i].rect = NodeCover(child);
                } else {
                    m_reinsert.push_back(child);
                    DisconnectBranch(node, i);
                }
                return false;
            }
            return true;
        }
        for (int32_t i = 0; i < node->count; ++i) {
            if (node->branch[i].data == data) {
                DisconnectBranch(node, i);
                return false;
            }
        }
        return true;
    }

    // The node's last branch moves into the removed one's place.
    static void DisconnectBranch(Node* node, int32_t index) {
        node->branch[index] = node->branch[node->count - 1];
        --node->count;
    }

    // --- walks ---------------------------------------------------------------------------------------
    template <typename F>
    static bool SearchRec(const Node* node, const Rect& rect, int32_t& found, F& callback) {
        if (!node->IsLeaf()) {
            for (int32_t i = 0; i < node->count; ++i) {
                if (Overlap(rect, node->branch[i].rect) &&
                    !SearchRec(node->branch[i].child, rect, found, callback))
                    return false;
            }
            return true;
        }
        for (int32_t i = 0; i < node->count; ++i) {
            if (!Overlap(rect, node->branch[i].rect)) continue;
            ++found;
            if (!callback(node->branch[i].data)) return false;
        }
        return true;
    }

    template <typename F>
    static void ForEachRec(const Node* node, F& f) {
        for (int32_t i = 0; i < node->count; ++i) {
            if (node->IsLeaf())
                f(node->branch[i].rect, node->branch[i].data);
            else
                ForEachRec(node->branch[i].child, f);
        }
    }

    Node* m_root = nullptr;
    std::vector<Node*> m_blocks; // each kBlockNodes nodes
    int32_t m_lastBlockUsed = 0; // nodes handed out from the last block
    Node* m_free = nullptr;      // returned nodes, linked through their first branch
    int32_t m_nodesInUse = 0;
    std::vector<Node*> m_reinsert; // underfull nodes met by the removal under way
};
