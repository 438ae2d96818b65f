#include "runner/time_source/time_source.h"

#include <cinttypes>
#include <cmath>
#include <cstddef>

#include "base/console.h"
#include "runner/time_source/time_source_proxy.h"
#include "runtime/array.h"
#include "runtime/calls.h"
#include "runtime/error_report.h"
#include "runtime/global_object.h"
#include "runtime/js_object.h"
#include "runtime/object_base.h"
#include "runtime/script_ref.h"

namespace {

// The largest period that converts to 64 bits: exactly TIME_SOURCE_PERIOD_CAP as a double.
constexpr double kLargestPeriod = 9.223372036854775e18;

// A period as 64 bits: not-a-number counts as too low (it becomes the minimum), anything above the
// largest (infinity included) takes the cap; the rest is truncated.
int64_t PeriodToInteger(double value, double minimum) {
    if (std::isnan(value) || value < minimum) value = minimum;
    return value > kLargestPeriod ? TIME_SOURCE_PERIOD_CAP : static_cast<int64_t>(value);
}

} // namespace

CConfigurableTimeSource* TimeSource_AsConfigurable(CTimeSource* source) {
    return source && source->IsConfigurable() ? static_cast<CConfigurableTimeSource*>(source) : nullptr;
}

// --- the tree ----------------------------------------------------------------------------------

CTimeSource::~CTimeSource() {
    for (CTimeSource* child : m_children) delete child;
}

void CTimeSource::RemoveChild(CTimeSource* source) {
    if (source == this) {
        std::vector<CTimeSource*> children;
        children.swap(m_children);
        m_childRemovals += static_cast<uint32_t>(children.size());
        for (CTimeSource* child : children) delete child;
        return;
    }
    for (size_t k = 0; k < m_children.size(); ++k) {
        if (m_children[k] != source) continue;
        m_children.erase(m_children.begin() + static_cast<ptrdiff_t>(k));
        ++m_childRemovals;
        delete source;
        return;
    }
}

CTimeSource* CTimeSource::FindExecuting() {
    for (CTimeSource* child : m_children) {
        if (CTimeSource* found = child->FindExecuting()) return found;
    }
    return nullptr;
}

void CTimeSource::MarkForDestroy(bool recursive) {
    if (!recursive) return;
    for (CTimeSource* child : m_children) child->MarkForDestroy(true);
}

void CTimeSource::PropagateTime() {
    for (CTimeSource* child : m_children) child->AddTime(m_pending);
    m_pending = 0;
}

CTimeSource* CTimeSource::FindById(int32_t id) {
    if (m_index == id) return this;
    for (CTimeSource* child : m_children) {
        if (CTimeSource* found = child->FindById(id)) return found;
    }
    return nullptr;
}

void CTimeSource::Visit() {
    if (m_children.empty()) return;
    struct Entry {
        CTimeSource* source;
        int32_t id;
    };
    std::vector<Entry> copy;
    copy.reserve(m_children.size());
    for (CTimeSource* child : m_children) copy.push_back({child, child->Index()});

    // While the list has only lost the children this walk removed itself, entry i sits at
    // i - removed (new children are only appended). After any other change an entry is looked up,
    // by pointer and id: ids are never reused, so a new source at a freed address is not taken for
    // the old one.
    uint32_t seen = m_childRemovals;
    size_t removed = 0;
    auto removeChild = [&](CTimeSource* child) {
        const bool onlyOurs = m_childRemovals == seen;
        RemoveChild(child);
        if (onlyOurs) {
            ++removed;
            seen = m_childRemovals;
        }
    };
    for (size_t i = 0; i < copy.size(); ++i) {
        CTimeSource* child = copy[i].source;
        if (m_childRemovals != seen) {
            bool present = false;
            for (CTimeSource* live : m_children) {
                if (live == child && live->Index() == copy[i].id) {
                    present = true;
                    break;
                }
            }
            if (!present) continue;
        }
        CConfigurableTimeSource* configurable = TimeSource_AsConfigurable(child);
        if (configurable && configurable->m_destroy) {
            removeChild(child);
            continue;
        }
        if (configurable && configurable->m_state == TIME_SOURCE_ACTIVE &&
            configurable->m_elapsed >= configurable->m_period) {
            configurable->Fire();
        }
        child->Visit();
        if (configurable && configurable->m_destroy) removeChild(child);
    }
}

void CStatefulTimeSource::Start() {
    TimeSource_SetSubtreeState(this, TIME_SOURCE_ACTIVE);
}

// --- the state operations ------------------------------------------------------------------------

namespace {

template <typename Visit>
void ForSubtree(CTimeSource* source, const Visit& visit) {
    visit(source);
    for (CTimeSource* child : source->Children()) ForSubtree(child, visit);
}

} // namespace

void TimeSource_SetSubtreeState(CTimeSource* source, int32_t state) {
    ForSubtree(source, [state](CTimeSource* s) {
        if (s->IsStateful()) static_cast<CStatefulTimeSource*>(s)->m_state = state;
    });
}

void TimeSource_Pause(CTimeSource* source) {
    ForSubtree(source, [](CTimeSource* s) {
        if (!s->IsStateful()) return;
        auto* stateful = static_cast<CStatefulTimeSource*>(s);
        if (stateful->m_state == TIME_SOURCE_ACTIVE) stateful->m_state = TIME_SOURCE_PAUSED;
    });
}

void TimeSource_Resume(CTimeSource* source) {
    ForSubtree(source, [](CTimeSource* s) {
        if (!s->IsStateful()) return;
        auto* stateful = static_cast<CStatefulTimeSource*>(s);
        if (stateful->m_state == TIME_SOURCE_PAUSED) stateful->m_state = TIME_SOURCE_ACTIVE;
    });
}

void TimeSource_Stop(CTimeSource* source) {
    ForSubtree(source, [](CTimeSource* s) {
        CConfigurableTimeSource* c = TimeSource_AsConfigurable(s);
        if (!c || c->m_state == TIME_SOURCE_INITIAL || c->m_repetitionsRemaining == 0) return;
        c->m_state = TIME_SOURCE_STOPPED;
        c->m_elapsed = 0;
    });
}

// --- callbacks -------------------------------------------------------------------------------------

const RValue& TimeSourceCallback::Callable() const {
    return proxy ? proxy->Method() : value;
}

void TimeSourceCallback::Release() {
    if (proxy) GlobalObjectContainer_Remove(proxy);
    proxy = nullptr;
    if ((arguments.kind & KIND_MASK) == VALUE_ARRAY && arguments.pArray)
        GlobalObjectContainer_Remove(RValueArray_Wrapper(arguments.pArray));
    RValue_Release(&arguments);
    RValue_InitUnset(&arguments);
    RValue_Release(&value);
    RValue_InitUnset(&value);
    table.clear();
}

// --- configurable sources ------------------------------------------------------------------------------

CConfigurableTimeSource::~CConfigurableTimeSource() {
    m_callback.Release();
    for (TimeSourceCallback& retired : m_retired) retired.Release();
}

void CConfigurableTimeSource::RemoveChild(CTimeSource* source) {
    for (size_t k = 0; k < m_children.size(); ++k) {
        if (m_children[k] != source) continue;
        m_children.erase(m_children.begin() + static_cast<ptrdiff_t>(k));
        ++m_childRemovals;
        delete source;
        return;
    }
}

void CConfigurableTimeSource::AddTime(uint64_t amount) {
    if (m_state == TIME_SOURCE_ACTIVE)
        m_elapsed += m_units == TIME_SOURCE_SECONDS ? static_cast<int64_t>(amount) : 1;
    for (CTimeSource* child : m_children) child->AddTime(amount);
}

CTimeSource* CConfigurableTimeSource::FindExecuting() {
    return m_executing ? this : CTimeSource::FindExecuting();
}

void CConfigurableTimeSource::MarkForDestroy(bool recursive) {
    m_destroy = true;
    CTimeSource::MarkForDestroy(recursive);
}

void CConfigurableTimeSource::Start() {
    if (m_repetitionsRemaining == 0) {
        m_repetitionsRemaining = m_repetitions;
        m_elapsed = 0;
    }
    TimeSource_SetSubtreeState(this, TIME_SOURCE_ACTIVE);
}

void CConfigurableTimeSource::Reset() {
    TimeSource_SetSubtreeState(this, TIME_SOURCE_INITIAL);
    m_repetitionsRemaining = m_repetitions;
    m_elapsed = 0;
    m_repetitionsCompleted = 0;
}

void CConfigurableTimeSource::Fire() {
    ++m_repetitionsCompleted;
    if (m_repetitionsRemaining > 0) --m_repetitionsRemaining;
    if (m_repetitionsRemaining > 0 || m_repetitionsRemaining == -1) {
        // An overshoot carries into the next period; further whole periods are dropped.
        m_elapsed %= m_period;
    } else {
        m_elapsed = m_period;
        Expire();
    }

    // The flag is cleared and the callbacks a reconfiguration retired during the call are
    // released however the call ends.
    struct Executing {
        CConfigurableTimeSource* source;
        explicit Executing(CConfigurableTimeSource* s) : source(s) { s->m_executing = true; }
        ~Executing() {
            source->m_executing = false;
            for (TimeSourceCallback& retired : source->m_retired) retired.Release();
            source->m_retired.clear();
        }
    } executing(this);
    // The callable is copied (a method value only points at its object, which the proxy keeps);
    // the element table moves with its callback if that is retired, so its storage stays put.
    const RValue callable = m_callback.Callable();
    RValue** arguments = m_callback.table.data();
    const int32_t count = static_cast<int32_t>(m_callback.table.size());
    ScopedRValue result;
    Method_Call(g_pGlobal, g_pGlobal, result, count, callable, arguments);
}

bool CConfigurableTimeSource::Configure(double period, int32_t units, const RValue& callback,
                                        const RValue* arguments, int64_t repetitions, int32_t expiryType) {
    if (units != TIME_SOURCE_SECONDS && units != TIME_SOURCE_FRAMES) {
        ReportRuntimeError("Illegal time source unit type: %d", units);
    }
    const bool notANumber = std::isnan(period);
    if (units == TIME_SOURCE_SECONDS) {
        if (notANumber || period < 1e-6)
            g_pDebugConsole->Output(
                "Warning: Second-based time source period was too low and will be clipped (min: 1e-6).\n");
    } else if (units == TIME_SOURCE_FRAMES) {
        if (notANumber || period < 1)
            g_pDebugConsole->Output(
                "Warning: Frame-based time source period was too low and will be clipped (min: 1).\n");
        if (!notANumber && period != std::floor(period))
            g_pDebugConsole->Output("Warning: Non-integral period for a frame-based time source will be "
                                    "converted to an integer.\n");
    } else {
        // Reached only when the error above did not raise.
        g_pDebugConsole->Output(
            "Error: Time source units were invalid and so the period could not be validated.\n");
        ReportRuntimeError("Illegal time source unit type: %d", units);
        return false;
    }
    if (!Value_IsFunction(&callback)) {
        ReportRuntimeError("Time source callback must be a method or function");
        return false;
    }
    if (arguments && ((arguments->kind & KIND_MASK) != VALUE_ARRAY ||
                      (arguments->pArray && !arguments->pArray->items && arguments->pArray->length > 0))) {
        ReportRuntimeError("Time source callback arguments must be an array");
        return false;
    }
    if (repetitions == 0 || repetitions < -1) {
        ReportRuntimeError("Illegal time source repetition value: %" PRId64, repetitions);
        return false;
    }
    if (expiryType != 0 && expiryType != 1) {
        ReportRuntimeError("Illegal time source expiry type: %d", expiryType);
        return false;
    }

    // Seconds: max(period, 1e-6) in whole microseconds; steps: max(period, 1) in whole steps.
    m_period = PeriodToInteger(units == TIME_SOURCE_SECONDS ? period * 1e6 : period, 1.0);
    m_units = units;
    m_repetitions = repetitions;
    m_expiryType = expiryType;

    // The callback this source is running stays alive until the call returns.
    if (m_executing)
        m_retired.push_back(std::move(m_callback));
    else
        m_callback.Release();
    m_callback = TimeSourceCallback();
    if (RValue_AsMethod(&callback)) {
        m_callback.proxy = new TSCallback_GCProxy(callback);
        GlobalObjectContainer_Add(m_callback.proxy);
    } else {
        RValue_CopyInit(&m_callback.value, &callback);
    }
    if (arguments && arguments->pArray) {
        RValueArray* source = arguments->pArray;
        // The copy does not replace the caller's reference: the caller's count stays as it was.
        if (g_ArrayCopyOnWrite) ++source->refCount;
        RValueArray* copy = Array_CopyForOwner(source, g_CurrentArrayOwner, 0, ARRAY_COPY_WHOLE);
        GlobalObjectContainer_Add(RValueArray_Wrapper(copy));
        m_callback.arguments.flags = 0;
        m_callback.arguments.kind = VALUE_ARRAY;
        m_callback.arguments.pArray = copy;
        m_callback.table.reserve(static_cast<size_t>(copy->length));
        for (int32_t i = 0; i < copy->length; ++i) m_callback.table.push_back(&copy->items[i]);
    }

    TimeSource_SetSubtreeState(this, TIME_SOURCE_INITIAL);
    m_elapsed = 0;
    m_repetitionsCompleted = 0;
    m_repetitionsRemaining = repetitions;
    return true;
}
