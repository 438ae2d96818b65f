#include "runtime/method_least.h"

#include <unordered_map>

#include "runtime/conversions.h"
#include "runtime/object_base.h"
#include "runtime/ref_type.h"

namespace {

// An unbound method on a function number.
class FunctionNumberMethod : public BRObjectBase {
public:
    explicit FunctionNumberMethod(int32_t functionIndex) : BRObjectBase(0, VALUE_UNSET), m_functionIndex(functionIndex) {
        m_objectKind = OBJECT_KIND_SCRIPTREF;
        m_className = "method";
    }
    int32_t m_functionIndex;
};

// Stands for the bound-method cache: the objects stay reachable for the life of the process.
std::unordered_map<int32_t, FunctionNumberMethod*>& UnboundMethods() {
    static auto* methods = new std::unordered_map<int32_t, FunctionNumberMethod*>;
    return *methods;
}

}  // namespace

bool Value_IsFunction(const RValue* value) {
    switch (value->kind & KIND_MASK) {
    case VALUE_OBJECT:
        return value->pObj && value->pObj->m_objectKind == OBJECT_KIND_SCRIPTREF;
    case VALUE_REF:
        if (RValue_RefType(*value) != REFTYPE_SCRIPT) return false;
        [[fallthrough]];
    case VALUE_REAL:
    case VALUE_INT32:
    case VALUE_INT64:
    case VALUE_BOOL:
        return RValue_ToInt32(value) >= 0;
    default:
        return false;
    }
}

void F_Method(RValue& result, BRObjectBase*, BRObjectBase*, int argc, RValue* args) {
    if (argc < 2 || (args[0].kind & KIND_MASK) != VALUE_UNDEFINED) return;
    int32_t functionIndex = RValue_ToInt32(&args[1]);
    FunctionNumberMethod*& method = UnboundMethods()[functionIndex];
    if (!method) method = new FunctionNumberMethod(functionIndex);
    RValue_InitObject(&result, method);
}

int32_t Method_GetFunctionIndex(const BRObjectBase* method) {
    auto* known = dynamic_cast<const FunctionNumberMethod*>(method);
    return known ? known->m_functionIndex : -1;
}
