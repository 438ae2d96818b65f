// Takes every finished record off the asynchronous list as the step's delivery does (its result
// map built, the record cleaned up and deleted), for tests and benchmarks that step frames by hand.
#pragma once

#include <cstdint>

#include "io/async_requests.h"

// Calls done(event, map) for each finished record whose result is an event (60 and above); the
// map is the caller's. The records still running stay on the list.
template <typename Done>
void DrainFinishedRequests(Done done) {
    HTTP_REQ_CONTEXT** link = &AsyncRequests_Head();
    while (HTTP_REQ_CONTEXT* record = *link) {
        if (__atomic_load_n(&record->m_status, __ATOMIC_ACQUIRE) != HTTP_STATUS_COMPLETE) {
            link = &record->m_pNext;
            continue;
        }
        *link = record->m_pNext;
        int32_t map = -1;
        const int32_t event = record->m_pProcess ? record->m_pProcess(record, record->m_pUserData, &map) : -1;
        if (event >= 60) done(event, map);
        if (record->m_pCleanup) record->m_pCleanup(record);
        delete record;
    }
}
