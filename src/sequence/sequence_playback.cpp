#include "sequence/sequence_playback.h"

#include <cmath>
#include <cstdint>

#include "sequence/sequence.h"

float Sequence_Wrap(float x, float m) {
    if (m <= 0 || (x >= 0 && x < m)) return x;
    return std::fmod(std::fmod(x, m) + m, m);
}

void Sequence_WrapHeadPosition(const CSequence* sequence, float* head, float* direction, bool* finished,
                               bool* wrapped) {
    if (!sequence) return;
    *finished = false;
    const float length = sequence->m_length;
    switch (sequence->m_loopmode) {
    case 0:
        if (*head <= 0) {
            *head = 0;
            *finished = *wrapped = *direction < 0;
        } else if (*head >= length) {
            *head = length;
            *finished = *wrapped = *direction > 0;
        }
        break;
    case 1:
        if (*head < 0 || *head >= length) {
            *head = Sequence_Wrap(*head, length);
            *wrapped = true;
        }
        break;
    case 2:
        if (*head < 0 || *head >= length) {
            const float a = std::fabs(*head);
            const float d = Sequence_Wrap(a, length);
            const auto k = length > 0 ? static_cast<int64_t>(a / length) : 0;
            if (k % 2 != 0) {
                *head = length - d;
                *direction = -1;
            } else {
                *head = d;
                *direction = 1;
            }
            *wrapped = true;
        }
        break;
    default:
        break;
    }
}
