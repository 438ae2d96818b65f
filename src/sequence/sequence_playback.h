// Playing sequences: the head's wrap at a sequence's ends.
//
// LEAST(sequence): the per-step update, event collection and track evaluation come with the
// sequence player; only the wrap is here.
#pragma once

class CSequence;

// Wraps a head position by the sequence's loop mode (0 one-shot: clamped, reported finished and
// wrapped only at the end it moves to; 1 loop: Wrap(head, length); 2 ping-pong: reflected, with
// the direction it then moves in). A null sequence changes nothing.
void Sequence_WrapHeadPosition(const CSequence* sequence, float* head, float* direction, bool* finished,
                               bool* wrapped);
// fmod(fmod(x, m) + m, m) in single precision; x itself when m <= 0 or 0 <= x < m.
float Sequence_Wrap(float x, float m);
