// The saved instance record, part of a room in a saved game. Little-endian, through the buffer's
// typed writes, in this order:
//   s32 id; u32 flags; s32 object index; s32 sprite index;
//   f32 image index, image speed, x scale, y scale, angle, alpha; u32 blend; s32 mask index;
//   f32 depth; f32 x, y, xstart, ystart, xprevious, yprevious, direction, speed, friction,
//   gravity direction, gravity, hspeed, vspeed; f32 box left, right, top, bottom;
//   s32 persistent (0/1); s32 visible (0/1); 12 x s32 alarms;
//   s32 path record follows (0/1), then when 1: s32 path index; f32 position, previous position,
//   speed, scale, orientation; s32 end action; f32 xstart, ystart; s32 timeline index;
//   f32 timeline previous position, position, speed;
//   s32 layer id; s32 variable count n; n x {s32 variable id; value record}.
//
// Reading checks the whole record before anything changes, so a damaged record leaves the
// instance as it was.
#include <string>
#include <utility>
#include <vector>

#include "gfx/skeleton_instance.h"
#include "io/buffer.h"
#include "io/value_record.h"
#include "runtime/variable_map.h"
#include "world/instance.h"
#include "world/instance_map.h"

namespace {

thread_local std::string t_lastError;

class RecordWriter {
public:
    explicit RecordWriter(IBuffer* buffer) : buffer_(buffer) {}
    void S32(int32_t v) { Int(BUFFER_S32, v); }
    void U32(uint32_t v) { Int(BUFFER_U32, static_cast<int32_t>(v)); }
    void F32(float v) {
        RValue r;
        RValue_InitReal(&r, v);
        ok_ = ok_ && buffer_->Write(BUFFER_F32, &r) == 0;
    }
    void Value(const RValue* v) { ok_ = ok_ && RValue_Serialise(v, buffer_); }
    bool ok() const { return ok_; }

private:
    void Int(int type, int32_t v) {
        RValue r;
        RValue_InitInt32(&r, v);
        ok_ = ok_ && buffer_->Write(type, &r) == 0;
    }
    IBuffer* buffer_;
    bool ok_ = true;
};

class RecordReader {
public:
    explicit RecordReader(IBuffer* buffer) : buffer_(buffer) {}
    int32_t S32() { return static_cast<int32_t>(Read(BUFFER_S32)); }
    uint32_t U32() { return static_cast<uint32_t>(Read(BUFFER_U32)); }
    float F32() {
        RValue r;
        RValue_InitUndefined(&r);
        if (failed_ || buffer_->Read(BUFFER_F32, &r) != 0) return Fail("the record ends early"), 0.0f;
        return static_cast<float>(r.val);
    }
    bool failed() const { return failed_; }
    void Fail(const char* why) {
        if (!failed_) t_lastError = why;
        failed_ = true;
    }

private:
    int64_t Read(int type) {
        RValue r;
        RValue_InitUndefined(&r);
        if (failed_ || buffer_->Read(type, &r) != 0) return Fail("the record ends early"), 0;
        return r.kind == VALUE_INT64 ? r.v64 : r.v32;
    }
    IBuffer* buffer_;
    bool failed_ = false;
};

struct SavedVariable {
    int32_t id;
    RValue value;
};

// Every field of the record, read before any is applied.
struct SavedInstance {
    int32_t id;
    uint32_t flags;
    int32_t objectIndex, spriteIndex;
    float image[6]; // index, speed, x scale, y scale, angle, alpha
    uint32_t blend;
    int32_t maskIndex;
    float depth;
    float motion[13]; // x, y, xstart, ystart, xprevious, yprevious, direction, speed, friction,
                      // gravity direction, gravity, hspeed, vspeed
    float box[4];     // left, right, top, bottom
    int32_t persistent, visible;
    int32_t alarms[INSTANCE_ALARM_COUNT];
    bool hasPath;
    CInstancePath path;
    int32_t layerId;
    std::vector<SavedVariable> variables;

    ~SavedInstance() {
        for (SavedVariable& v : variables) RValue_Release(&v.value);
    }
};

bool ReadRecord(IBuffer* buffer, SavedInstance* s) {
    RecordReader r(buffer);
    s->id = r.S32();
    s->flags = r.U32();
    s->objectIndex = r.S32();
    s->spriteIndex = r.S32();
    for (float& f : s->image) f = r.F32();
    s->blend = r.U32();
    s->maskIndex = r.S32();
    s->depth = r.F32();
    for (float& f : s->motion) f = r.F32();
    for (float& f : s->box) f = r.F32();
    s->persistent = r.S32();
    s->visible = r.S32();
    for (int32_t& a : s->alarms) a = r.S32();
    int32_t pathFollows = r.S32();
    if (r.failed()) return false;
    if (pathFollows != 0 && pathFollows != 1) return r.Fail("the path-record mark is neither 0 nor 1"), false;
    s->hasPath = pathFollows == 1;
    if (s->hasPath) {
        CInstancePath& p = s->path;
        p.i_pathindex = r.S32();
        p.i_pathposition = r.F32();
        p.i_pathpositionprevious = r.F32();
        p.i_pathspeed = r.F32();
        p.i_pathscale = r.F32();
        p.i_pathorientation = r.F32();
        p.i_pathend = r.S32();
        p.i_pathxstart = r.F32();
        p.i_pathystart = r.F32();
        p.i_timelineindex = r.S32();
        p.i_timelineprevposition = r.F32();
        p.i_timelineposition = r.F32();
        p.i_timelinespeed = r.F32();
    }
    s->layerId = r.S32();
    int32_t count = r.S32();
    if (r.failed()) return false;
    // Each variable takes at least 8 bytes (its id and a value kind).
    if (count < 0 || static_cast<uint64_t>(count) * 8 > buffer->size - buffer->position)
        return r.Fail("the variable count is impossible"), false;
    s->variables.reserve(static_cast<size_t>(count));
    for (int32_t i = 0; i < count; ++i) {
        int32_t id = r.S32();
        if (r.failed()) return false;
        if (id < 0) return r.Fail("a variable id is negative"), false;
        SavedVariable v{id, {}};
        if (!RValue_Deserialise(&v.value, buffer)) {
            t_lastError = std::string("a variable value is damaged: ") + ValueRecord_LastError();
            return false;
        }
        // Structs, methods and accessors have no content in a value record: they come back as
        // undefined rather than as objects that are not there.
        uint32_t kind = v.value.kind & KIND_MASK;
        if (kind == VALUE_OBJECT || kind == VALUE_ACCESSOR) {
            RValue_Release(&v.value);
            RValue_InitUndefined(&v.value);
        }
        v.value.flags = 0;
        s->variables.push_back(v);
    }
    return true;
}

} // namespace

const char* Instance_LastRecordError() {
    return t_lastError.c_str();
}

bool CInstance::Serialise(IBuffer* buffer) {
    if (m_Instflags & INSTFLAG_BBOX_DIRTY) ComputeBoundingBox(true);
    RecordWriter w(buffer);
    w.S32(id);
    w.U32(m_Instflags);
    w.S32(i_objectindex);
    w.S32(i_spriteindex);
    for (float f : {i_imageindex, i_imagespeed, i_imagescalex, i_imagescaley, i_imageangle, i_imagealpha})
        w.F32(f);
    w.U32(i_imageblend);
    w.S32(i_maskindex);
    w.F32(i_depth);
    for (float f : {i_x, i_y, i_xstart, i_ystart, i_xprevious, i_yprevious, i_direction, i_speed, i_friction,
                    i_gravitydir, i_gravity, i_hspeed, i_vspeed})
        w.F32(f);
    for (float f : {i_bbox.left, i_bbox.right, i_bbox.top, i_bbox.bottom}) w.F32(f);
    w.S32((m_Instflags & INSTFLAG_PERSISTENT) ? 1 : 0);
    w.S32((m_Instflags & INSTFLAG_VISIBLE) ? 1 : 0);
    for (int32_t a : timer) w.S32(a);
    w.S32(pPath ? 1 : 0);
    if (pPath) {
        const CInstancePath& p = *pPath;
        w.S32(p.i_pathindex);
        for (float f :
             {p.i_pathposition, p.i_pathpositionprevious, p.i_pathspeed, p.i_pathscale, p.i_pathorientation})
            w.F32(f);
        w.S32(p.i_pathend);
        w.F32(p.i_pathxstart);
        w.F32(p.i_pathystart);
        w.S32(p.i_timelineindex);
        for (float f : {p.i_timelineprevposition, p.i_timelineposition, p.i_timelinespeed}) w.F32(f);
    }
    w.S32(m_layerId);
    w.S32(m_variables ? m_variables->m_count : 0);
    if (m_variables) {
        for (int32_t i = 0; i < m_variables->m_capacity; ++i) {
            const VariableMapEntry& e = m_variables->m_entries[i];
            if (e.hash <= 0) continue;
            w.S32(e.id);
            w.Value(e.cell);
        }
    }
    return w.ok();
}

bool CInstance::Deserialise(IBuffer* buffer, bool addToObjectList) {
    t_lastError.clear();
    SavedInstance s;
    if (!ReadRecord(buffer, &s)) return false;

    if (s.id != id) {
        // Keep the id map keyed by the id the instance now has.
        bool mapped = Instance_ForgetInIdMap(this);
        id = s.id;
        if (mapped) Instance_AddToIdMap(this);
    }
    // Every bit but 0x400 comes from the record, except the bits that say which lists and trees
    // hold the instance: those describe the saving run's lists, not this one's. A dirty box is
    // marked through the dirty list.
    const uint32_t kept = INSTFLAG_MEMBERSHIP | INSTFLAG_BBOX_DIRTY;
    m_Instflags = (s.flags & ~kept) | (m_Instflags & INSTFLAG_MEMBERSHIP);
    if (s.flags & INSTFLAG_BBOX_DIRTY) MarkBBoxDirty();
    SetObjectIndex(s.objectIndex, !(s.flags & INSTFLAG_DEACTIVATED) && addToObjectList);
    // Stored directly; a skeleton posed from another sprite or mask would be stale.
    if (s.spriteIndex != i_spriteindex) {
        delete m_pSkeleton;
        m_pSkeleton = nullptr;
    }
    if (s.maskIndex != i_maskindex) {
        delete m_pMaskSkeleton;
        m_pMaskSkeleton = nullptr;
    }
    i_spriteindex = s.spriteIndex;
    i_lastImageNumber = -1;
    i_imageindex = s.image[0];
    i_imagespeed = s.image[1];
    i_imagescalex = s.image[2];
    i_imagescaley = s.image[3];
    i_imageangle = s.image[4];
    i_imagealpha = s.image[5];
    i_imageblend = s.blend;
    i_maskindex = s.maskIndex;
    i_depth = s.depth;
    float* motion[13] = {&i_x,         &i_y,         &i_xstart, &i_ystart,   &i_xprevious,
                         &i_yprevious, &i_direction, &i_speed,  &i_friction, &i_gravitydir,
                         &i_gravity,   &i_hspeed,    &i_vspeed};
    for (int i = 0; i < 13; ++i) *motion[i] = s.motion[i];
    i_bbox = CInstanceBBox{s.box[0], s.box[2], s.box[1], s.box[3]};
    m_Instflags = s.persistent ? m_Instflags | INSTFLAG_PERSISTENT : m_Instflags & ~INSTFLAG_PERSISTENT;
    m_Instflags = s.visible ? m_Instflags | INSTFLAG_VISIBLE : m_Instflags & ~INSTFLAG_VISIBLE;
    for (int i = 0; i < INSTANCE_ALARM_COUNT; ++i) timer[i] = s.alarms[i];
    AssignPathRecord(s.hasPath ? &s.path : nullptr, PathPrevious::ThroughSetter);
    m_layerId = s.layerId;
    for (SavedVariable& v : s.variables) {
        RValue* cell = GetOwnVarRef(v.id);
        RValue_Assign(cell, &v.value);
    }
    return true;
}
