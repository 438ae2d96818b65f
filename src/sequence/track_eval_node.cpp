#include "sequence/track_eval_node.h"

TrackEvalNode::~TrackEvalNode() {
    TrackEvalNode_FreeList(m_firstChild);
    TrackEvalNode_FreeList(m_nextNode);
}

TrackEvalNode* TrackEvalNode::AddChild() {
    std::unique_ptr<TrackEvalNode>* end = &m_firstChild;
    while (*end) end = &(*end)->m_nextNode;
    *end = std::make_unique<TrackEvalNode>();
    (*end)->m_parent = this;
    return end->get();
}

void TrackEvalNode_FreeList(std::unique_ptr<TrackEvalNode>& first) {
    while (first) first = std::move(first->m_nextNode);
}
