#include "gfx/skeleton_instance.h"

#include <algorithm>
#include <cmath>
#include <mutex>

#include "base/console.h"
#include "gfx/skeleton_skin.h"
#include "gfx/skeleton_sprite.h"
#include "gfx/sprite.h"
#include "gfx/texture_pages.h"
#include "gfx/tpage_entry.h"
#include "io/ds_list.h"
#include "io/ds_map.h"
#include "platform/skeleton/animation.h"
#include "platform/skeleton/animation_state.h"
#include "platform/skeleton/atlas.h"
#include "platform/skeleton/attachment.h"
#include "platform/skeleton/skeleton.h"
#include "platform/skeleton/skeleton_bounds.h"
#include "platform/skeleton/skeleton_data.h"
#include "platform/skeleton/skin.h"
#include "runtime/conversions.h"
#include "runtime/error_report.h"
#include "runtime/object_base.h"
#include "runtime/operators.h"

SkeletonInstanceHooks g_SkeletonInstanceHooks;
BRObjectBase* g_SkeletonCurrentInstance = nullptr;

namespace {

constexpr double kPi = 3.14159265358979323846;

// Set while a pose must not deliver events (the frame they belong to was delivered already).
bool g_suppressEvents = false;

// The frame position wrapped into [0, length) (kept for a length of 0 or less).
float WrapFrameF(float frame, float length) {
    if (length <= 0 || (frame >= 0 && frame < length)) return frame;
    float wrapped = std::fmod(frame, length);
    if (wrapped < 0) wrapped += length;
    return wrapped >= length ? 0 : wrapped;
}

void Debug(const char* format, const char* a, const char* b = "") {
    if (g_pDebugConsole) g_pDebugConsole->Output(format, a, b);
}

// A run-time attachment's private atlas with the page record made for it. The kit's dispose hook
// frees page records only while a skeleton sprite is destroyed, so this one is freed here.
void DisposeCreatedAtlas(skel::Atlas* atlas) {
    if (!atlas) return;
    for (const auto& page : atlas->Pages()) {
        delete static_cast<SkeletonPageObject*>(page->rendererObject);
        page->rendererObject = nullptr;
    }
    delete atlas;
}

void OnAnimationEvent(skel::AnimationState&, skel::EventType type, skel::TrackEntry& entry,
                      const skel::Event* event) {
    if (type != skel::EventType::Event || !event || !g_SkeletonCurrentInstance || g_suppressEvents) return;
    const char* name = event->data ? event->data->name.c_str() : "";
    const char* text = event->hasString ? event->stringValue.c_str()
                       : event->data    ? event->data->stringValue.c_str()
                                        : "";
    int32_t map = CreateDsMap(5, "name", 0.0, name, "track", static_cast<double>(entry.trackIndex), nullptr,
                              "integer", static_cast<double>(event->intValue), nullptr, "float",
                              static_cast<double>(event->floatValue), nullptr, "string", 0.0, text);
    if (g_SkeletonInstanceHooks.setEventDataMap) g_SkeletonInstanceHooks.setEventDataMap(map);
    if (g_SkeletonInstanceHooks.performOtherEvent)
        g_SkeletonInstanceHooks.performOtherEvent(g_SkeletonCurrentInstance, kOtherAnimationEvent);
    {
        std::lock_guard<Mutex> lock(DsMutex());
        DestroyDsMap(map);
    }
    if (g_SkeletonInstanceHooks.setEventDataMap) g_SkeletonInstanceHooks.setEventDataMap(-1);
}

} // namespace

double Skeleton_GameFps() {
    return g_SkeletonInstanceHooks.gameFps ? g_SkeletonInstanceHooks.gameFps() : 60.0;
}

double Skeleton_SecondsPerFrame(const CSprite* sprite) {
    double speed = sprite && sprite->playbackSpeedType == SPRITE_SPEED_PER_SECOND ? sprite->playbackSpeed
                                                                                  : Skeleton_GameFps();
    return speed > 0 ? 1.0 / speed : 0.0;
}

CSkeletonInstance* CSkeletonInstance_Init(skel::SkeletonData* data) {
    auto* s = new CSkeletonInstance();
    s->m_data = data;
    if (!data) return s;
    // Skeletons are posed in room coordinates, y downwards.
    skel::SetYDown(true);
    s->m_skeleton = new skel::Skeleton(data);
    s->m_stateData = new skel::AnimationStateData(data);
    s->m_state = new skel::AnimationState(s->m_stateData);
    s->m_state->listener = OnAnimationEvent;
    s->m_state->userData = s;
    if (!data->animations.empty()) s->SetAnimation(nullptr, true, nullptr);
    s->SetSkinByName(nullptr);
    s->m_bounds = new skel::SkeletonBounds();
    s->m_rotatedBounds = new skel::SkeletonBounds();
    // The setup pose's world transform and bounds: a first pose at frame 0, scale 1 and angle 0
    // changes nothing and poses nothing, and a skeleton without animations is never posed.
    s->UpdateBounds();
    return s;
}

CSkeletonInstance* CSkeletonInstance_Init(const CSprite* sprite) {
    return CSkeletonInstance_Init(sprite && sprite->skeleton ? sprite->skeleton->data.get() : nullptr);
}

CSkeletonInstance::~CSkeletonInstance() {
    ReleaseSkinObject();
    delete m_state;
    delete m_stateData;
    delete m_bounds;
    delete m_rotatedBounds;
    delete m_skeleton;
    m_createdAttachments.clear();
    for (skel::Atlas* atlas : m_createdAtlases) DisposeCreatedAtlas(atlas);
}

// --- posing ---------------------------------------------------------------------------------------

bool CSkeletonInstance::Update(float f, float sx, float sy, float a, BRObjectBase* instance,
                               const CSprite* sprite) {
    if (!m_skeleton) return false;
    const double epsilon = g_MathEpsilon;
    bool changed = m_restart || std::fabs(m_frame - f) > epsilon || sx != m_skeleton->scaleX ||
                   sy != m_skeleton->scaleY || a != m_angle;
    bool result = false;
    if (changed) {
        if (!sprite && instance && g_SkeletonInstanceHooks.spriteOf)
            sprite = g_SkeletonInstanceHooks.spriteOf(instance);
        const double spf = Skeleton_SecondsPerFrame(sprite);
        skel::TrackEntry* track0 = m_state->GetCurrent(0);
        const float duration = track0 && track0->animation ? track0->animation->duration : 0;
        const float L = track0 && spf > 0 ? static_cast<float>(duration / spf) : 0;

        const bool oldSuppress = g_suppressEvents;
        if (g_SkeletonCurrentInstance) {
            if (m_restart || f != m_lastEventFrame) {
                m_lastEventFrame = f;
                g_suppressEvents = false;
            } else {
                g_suppressEvents = true;
            }
        }
        if (!m_restart || L != 0) {
            if (std::fabs(f - m_frame) > epsilon) {
                const float old = m_frame;
                int32_t direction = L / 2 > std::fabs(f - old) ? (f > old ? 1 : -1) : 0;
                float from = old, target = f;
                if (m_direction > 0 && f < old)
                    target = f + L;
                else if (m_direction < 0 && f > old)
                    from = old + L;
                // At a playback speed of 0 a frame lasts forever: posing advances nothing.
                float delta = static_cast<float>((target - from) * spf);
                if (delta < 0) {
                    for (int t = 0; t < m_state->TrackCount(); ++t) {
                        skel::TrackEntry* e = m_state->GetCurrent(t);
                        if (!e) continue;
                        e->trackTime += delta;
                        std::vector<skel::TrackEntry*> chain;
                        for (skel::TrackEntry* from = e->mixingFrom; from; from = from->mixingFrom)
                            chain.push_back(from);
                        for (auto it = chain.rbegin(); it != chain.rend(); ++it) {
                            skel::TrackEntry* from = *it;
                            from->trackTime = std::max(0.0f, from->trackTime + delta * from->timeScale);
                            if (from->mixingTo) from->mixingTo->mixTime += std::fabs(delta);
                        }
                        if (e->trackTime < 0) {
                            float d = e->animation ? e->animation->duration : 0;
                            e->trackTime = e->loop && d > 0 ? d - std::fmod(-e->trackTime, d) : 0;
                        }
                    }
                    delta = 0;
                }
                m_state->Update(delta);
                m_frame = WrapFrameF(f, L);
                m_direction = direction;
            } else if (m_restart && f == m_frame) {
                m_state->Update(0);
            }
        }
        if (m_restart && L == 0 && (spf > 0 || duration == 0)) m_state->Update(1.0f);
        m_state->Apply(*m_skeleton);
        g_suppressEvents = oldSuppress;
        m_skeleton->x = 0;
        m_skeleton->y = 0;
        m_skeleton->scaleX = sx;
        m_skeleton->scaleY = sy;
        m_restart = false;
        m_angle = a;
        result = true;
    } else if (!instance) {
        return false;
    }
    if (instance && instance->m_objectKind == OBJECT_KIND_INSTANCE &&
        g_SkeletonInstanceHooks.performOtherEvent)
        g_SkeletonInstanceHooks.performOtherEvent(instance, kOtherAnimationUpdate);
    UpdateBounds();
    return result;
}

bool CSkeletonInstance::UpdateForInstance(BRObjectBase* instance) {
    if (!m_skeleton || !instance) return false;
    const SkeletonInstanceHooks& h = g_SkeletonInstanceHooks;
    const float frame = h.takeFrameOf ? h.takeFrameOf(instance) : m_frame;
    float xscale = 1, yscale = 1, angle = 0;
    if (h.transformOf) h.transformOf(instance, &xscale, &yscale, &angle);
    const CSprite* sprite = h.spriteOf ? h.spriteOf(instance) : nullptr;
    BRObjectBase* const saved = g_SkeletonCurrentInstance;
    g_SkeletonCurrentInstance = instance;
    const bool changed = Update(frame, xscale, yscale, angle, nullptr, sprite);
    g_SkeletonCurrentInstance = saved;
    return changed;
}

void CSkeletonInstance::UpdateBounds() {
    if (!m_skeleton) return;
    m_skeleton->UpdateWorldTransform();
    m_bounds->Update(*m_skeleton, true);
    m_rotatedBounds->Update(*m_skeleton, true);
    const double t = -m_angle * kPi / 180.0;
    const float c = static_cast<float>(std::cos(t)), s = static_cast<float>(std::sin(t));
    for (std::vector<float>& polygon : m_rotatedBounds->polygons) {
        for (size_t i = 0; i + 1 < polygon.size(); i += 2) {
            const float px = polygon[i], py = polygon[i + 1];
            polygon[i] = c * px - s * py;
            polygon[i + 1] = s * px + c * py;
        }
    }
    m_rotatedBounds->ComputeAabb();
}

bool CSkeletonInstance::GetBoundingBox(SpriteBox* out, float x, float y, float frame, float xscale,
                                       float yscale, float angle, const CSprite* sprite) {
    if (!m_skeleton) return false;
    if (!sprite && g_SkeletonCurrentInstance && g_SkeletonInstanceHooks.spriteOf)
        sprite = g_SkeletonInstanceHooks.spriteOf(g_SkeletonCurrentInstance);
    Update(frame, xscale, yscale, angle, nullptr, sprite);
    if (m_rotatedBounds->Count() == 0) return false;
    *out = SpriteBox{x + m_rotatedBounds->minX, y + m_rotatedBounds->minY, x + m_rotatedBounds->maxX,
                     y + m_rotatedBounds->maxY};
    return true;
}

// --- collision ------------------------------------------------------------------------------------

bool CSkeletonInstance::CollidePoint(const CSprite* sprite, float frame, float x, float y, float xscale,
                                     float yscale, float angle, float px, float py) {
    if (!m_skeleton) return false;
    Update(frame, xscale, yscale, angle, nullptr, sprite);
    return m_rotatedBounds->ContainsPoint(px - x, py - y);
}

bool CSkeletonInstance::CollideLine(const CSprite* sprite, float frame, float x, float y, float xscale,
                                    float yscale, float angle, float x1, float y1, float x2, float y2) {
    if (!m_skeleton) return false;
    Update(frame, xscale, yscale, angle, nullptr, sprite);
    return m_rotatedBounds->IntersectsSegment(x1 - x, y1 - y, x2 - x, y2 - y);
}

bool CSkeletonInstance::CollideRectangle(const CSprite* sprite, float frame, float x, float y, float xscale,
                                         float yscale, float angle, float l, float t, float r, float b) {
    if (!m_skeleton) return false;
    Update(frame, xscale, yscale, angle, nullptr, sprite);
    l -= x, r -= x, t -= y, b -= y;
    const skel::SkeletonBounds& bounds = *m_rotatedBounds;
    return bounds.IntersectsSegment(l, t, r, b) || bounds.IntersectsSegment(l, t, r, t) ||
           bounds.IntersectsSegment(r, t, r, b) || bounds.IntersectsSegment(r, b, l, b) ||
           bounds.IntersectsSegment(l, b, l, t);
}

bool CSkeletonInstance::CollideEllipse(const CSprite* sprite, float frame, float x, float y, float xscale,
                                       float yscale, float angle, float l, float t, float r, float b) {
    if (!m_skeleton) return false;
    Update(frame, xscale, yscale, angle, nullptr, sprite);
    l -= x, r -= x, t -= y, b -= y;
    const float cx = (l + r) / 2, cy = (t + b) / 2, hw = (r - l) / 2, hh = (b - t) / 2;
    // An ellipse without width or height covers no pixel (the test below would divide by 0).
    if (hw == 0 || hh == 0) return false;
    const skel::SkeletonBounds& rb = *m_rotatedBounds;
    const skel::SkeletonBounds& ub = *m_bounds;
    const int32_t i0 = static_cast<int32_t>(std::max(l, rb.minX)),
                  i1 = static_cast<int32_t>(std::min(r, rb.maxX));
    const int32_t j0 = static_cast<int32_t>(std::max(t, rb.minY)),
                  j1 = static_cast<int32_t>(std::min(b, rb.maxY));
    const bool rotated = std::fabs(m_angle) >= 0.0001f;
    const double ar = m_angle * kPi / 180.0;
    const float c = static_cast<float>(std::cos(ar)), s = static_cast<float>(std::sin(ar));
    for (int32_t i = i0; i <= i1; ++i) {
        for (int32_t j = j0; j <= j1; ++j) {
            const float dx = (i - cx) / hw, dy = (j - cy) / hh;
            if (dx * dx + dy * dy > 1) continue;
            if (rotated) {
                const float ux = c * i - s * j, uy = s * i + c * j;
                if (ux < ub.minX || ux > ub.maxX || uy < ub.minY || uy > ub.maxY) continue;
            }
            if (rb.ContainsPoint(static_cast<float>(i), static_cast<float>(j))) return true;
        }
    }
    return false;
}

bool CSkeletonInstance::CollideSkeleton(float x, float y, const CSkeletonInstance& other, float otherX,
                                        float otherY) {
    if (!m_skeleton || !other.m_skeleton) return false;
    const float ox = otherX - x, oy = otherY - y;
    for (const std::vector<float>& polygon : other.m_rotatedBounds->polygons) {
        const size_t n = polygon.size() / 2;
        for (size_t k = 0; k < n; ++k) {
            const size_t m = (k + 1) % n;
            if (m_rotatedBounds->IntersectsSegment(polygon[2 * k] + ox, polygon[2 * k + 1] + oy,
                                                   polygon[2 * m] + ox, polygon[2 * m + 1] + oy))
                return true;
        }
    }
    return false;
}

bool CSkeletonInstance::CollideMask(const CSprite* sprite, float frame, float x, float y, float xscale,
                                    float yscale, float angle, const CSprite* otherSprite, int32_t otherFrame,
                                    float otherX, float otherY, float otherXscale, float otherYscale,
                                    float otherAngle, const SpriteBox& otherBox) {
    if (!m_skeleton || !otherSprite) return false;
    Update(frame, xscale, yscale, angle, nullptr, sprite);
    if (m_rotatedBounds->Count() == 0 || otherXscale == 0 || otherYscale == 0) return false;
    const float l = std::max(x + m_rotatedBounds->minX, otherBox.left);
    const float r = std::min(x + m_rotatedBounds->maxX, otherBox.right);
    const float t = std::max(y + m_rotatedBounds->minY, otherBox.top);
    const float b = std::min(y + m_rotatedBounds->maxY, otherBox.bottom);
    const double ta = -otherAngle * kPi / 180.0;
    const float sn = static_cast<float>(std::sin(ta)), cs = static_cast<float>(std::cos(ta));
    for (int32_t i = static_cast<int32_t>(l); i <= static_cast<int32_t>(r); ++i) {
        for (int32_t j = static_cast<int32_t>(t); j <= static_cast<int32_t>(b); ++j) {
            const float dx = i - otherX, dy = j - otherY;
            const float fx = (dy * sn + dx * cs) / otherXscale + otherSprite->xOrigin;
            const float fy = (dy * cs - dx * sn) / otherYscale + otherSprite->yOrigin;
            if (otherSprite->PointInMask(otherFrame, fx, fy, otherXscale, otherYscale, true) &&
                m_rotatedBounds->ContainsPoint(i - x, j - y))
                return true;
        }
    }
    return false;
}

// --- copying --------------------------------------------------------------------------------------

void CSkeletonInstance::CopyFrom(const CSkeletonInstance& source) {
    if (!source.m_skeleton) return;
    if (!m_skeleton) {
        for (const skel::Slot& slot : source.m_skeleton->slots)
            Debug("Skeleton instance invalid - attempting to set attachment \"%s\" on slot \"%s\"\n",
                  slot.attachment ? slot.attachment->name.c_str() : "", slot.data->name.c_str());
        return;
    }
    skel::Animation* animation = source.m_currentAnimation;
    if (!animation && !m_data->animations.empty()) animation = m_data->animations[0].get();
    if (animation) SetAnimation(animation->name.c_str(), true, nullptr);
    const skel::Skin* skin = source.m_skeleton->skin;
    if (source.m_skinObject)
        SetSkinObject(source.m_skinObject);
    else if (skin)
        SetSkinByName(skin->Name().c_str());
    else
        SetSkinByName(nullptr);
    for (const auto& created : source.m_createdAttachments) {
        const skel::RegionAttachment& a = *created;
        const skel::AtlasRegion* r = a.region;
        const skel::AtlasPage* page = r ? r->page : nullptr;
        const auto* object = page ? static_cast<const SkeletonPageObject*>(page->rendererObject) : nullptr;
        CreateAttachment(a.name.c_str(), page ? page->name.c_str() : "", object ? object->textureId : -1,
                         a.width, a.height, r ? r->u : 0, r ? r->v : 0, r ? r->u2 : 1, r ? r->v2 : 1, a.x,
                         a.y, a.scaleX, a.scaleY, a.rotation, a.color, false);
    }
    for (size_t i = 0; i < m_data->slots.size() && i < source.m_skeleton->slots.size(); ++i) {
        const skel::Slot& from = source.m_skeleton->slots[i];
        const std::string& slotName = m_data->slots[i]->name;
        const char* name = from.attachment ? from.attachment->name.c_str() : "";
        if (!m_skeleton->skin) {
            Debug("Skeleton instance has no skin set so cannot set attachment \"%s\" on slot \"%s\"\n", name,
                  slotName.c_str());
            continue;
        }
        if (!from.attachment) {
            m_skeleton->slots[i].attachment = nullptr;
            continue;
        }
        skel::Attachment* found = m_skeleton->skin->GetAttachment(static_cast<int>(i), name);
        for (size_t k = 0; !found && k < m_data->skins.size(); ++k)
            found = m_data->skins[k]->GetAttachment(static_cast<int>(i), name);
        for (size_t k = 0; !found && k < m_createdAttachments.size(); ++k)
            if (m_createdAttachments[k]->name == name) found = m_createdAttachments[k].get();
        if (found) m_skeleton->slots[i].attachment = found;
    }
    for (const skel::AnimationStateData::Mix& mix : source.m_stateData->Mixes())
        m_stateData->SetMix(mix.from, mix.to, mix.duration);
    m_drawCollision = source.m_drawCollision;
    const skel::Bone* root = source.m_skeleton->bones.empty() ? nullptr : &source.m_skeleton->bones[0];
    const float sx = root ? source.m_skeleton->scaleX : 1, sy = root ? source.m_skeleton->scaleY : 1;
    Update(source.m_frame, sx, sy, source.m_angle, nullptr, nullptr);
    m_direction = 0;
    m_restart = false;
}

// --- animations and tracks ------------------------------------------------------------------------

bool CSkeletonInstance::SetAnimation(const char* name, bool loop, BRObjectBase* instance) {
    if (!m_data || !m_state) return false;
    skel::Animation* animation = name ? m_data->FindAnimation(name)
                                      : (m_data->animations.empty() ? nullptr : m_data->animations[0].get());
    if (!animation) return false;
    skel::TrackEntry* current = m_state->GetCurrent(0);
    if (current && current->animation && m_stateData->GetMix(current->animation, animation) == 0) {
        m_state->SetEmptyAnimation(0, 0);
        if (instance && g_SkeletonInstanceHooks.imageSpeedOf &&
            g_SkeletonInstanceHooks.imageSpeedOf(instance) == 0)
            m_state->Update(0.001f);
    }
    skel::TrackEntry* entry = m_state->SetAnimation(0, animation, loop);
    m_currentAnimation = animation;
    if (!entry || entry->mixDuration == 0) {
        m_frame = 0;
        m_restart = true;
        return false;
    }
    return true;
}

bool CSkeletonInstance::SetAnimationExt(const char* name, int32_t track, bool loop, BRObjectBase* instance) {
    if (track == 0) return SetAnimation(name, loop, instance);
    if (!m_data || !m_state || !name) return false;
    skel::Animation* animation = m_data->FindAnimation(name);
    if (!animation) return false;
    m_state->SetAnimation(track, animation, loop);
    return false;
}

void CSkeletonInstance::SetMix(const char* from, const char* to, float duration) {
    if (m_stateData && from && to) m_stateData->SetMix(from, to, duration);
}

void CSkeletonInstance::ClearTrack(int32_t track, bool reset, float duration) {
    if (!m_state || track < 0 || track >= m_state->TrackCount()) return;
    if (reset)
        m_state->SetEmptyAnimation(track, duration);
    else
        m_state->ClearTrack(track);
}

bool CSkeletonInstance::IsTrackFinished(int32_t track) const {
    skel::TrackEntry* e = m_state && track >= 0 ? m_state->GetCurrent(track) : nullptr;
    return e && !e->loop && e->animation && e->trackTime >= e->animation->duration;
}

bool CSkeletonInstance::IsTrackLooping(int32_t track) const {
    skel::TrackEntry* e = m_state && track >= 0 ? m_state->GetCurrent(track) : nullptr;
    return e && e->loop;
}

float CSkeletonInstance::GetTrackDurationFrames(const CSprite* sprite, int32_t track) const {
    skel::TrackEntry* e = m_state && track >= 0 ? m_state->GetCurrent(track) : nullptr;
    if (!e || !e->animation) return 0;
    const double spf = Skeleton_SecondsPerFrame(sprite);
    return spf > 0 ? static_cast<float>(e->animation->duration / spf) : 0;
}

float CSkeletonInstance::GetTrackFrame(int32_t track) const {
    skel::TrackEntry* e = m_state && track >= 0 ? m_state->GetCurrent(track) : nullptr;
    const int32_t fps = static_cast<int32_t>(Skeleton_GameFps());
    if (!e || !e->animation || fps == 0) return 0;
    return WrapFrameF(fps * e->trackTime, fps * e->animation->duration);
}

void CSkeletonInstance::SetTrackFrame(int32_t track, float frame) {
    skel::TrackEntry* e = m_state && track >= 0 ? m_state->GetCurrent(track) : nullptr;
    const int32_t fps = static_cast<int32_t>(Skeleton_GameFps());
    if (!e || !e->animation) return;
    // Below 1 frame per second the frame has no time to map to: the track time stays.
    if (fps != 0) e->trackTime = WrapFrameF(frame, fps * e->animation->duration) / fps;
    m_restart = true;
}

std::string CSkeletonInstance::GetTrackAnimationName(int32_t track) const {
    skel::TrackEntry* e = m_state && track >= 0 ? m_state->GetCurrent(track) : nullptr;
    return e && e->animation ? e->animation->name : std::string();
}

float CSkeletonInstance::GetAnimationDuration(const char* name) const {
    skel::Animation* animation = m_data && name ? m_data->FindAnimation(name) : nullptr;
    if (!animation) {
        Debug("WARNING: Could not find animation \"%s\"\n", name ? name : "");
        return 0;
    }
    return animation->duration;
}

int32_t CSkeletonInstance::GetAnimationFrames(const char* name) const {
    skel::Animation* animation = m_data && name ? m_data->FindAnimation(name) : nullptr;
    if (!animation) {
        Debug("WARNING: Could not find animation \"%s\"\n", name ? name : "");
        return 0;
    }
    const int32_t fps = static_cast<int32_t>(Skeleton_GameFps());
    return static_cast<int32_t>(fps * animation->duration + 0.5f);
}

// --- skins ----------------------------------------------------------------------------------------

void CSkeletonInstance::ReleaseSkinObject() {
    if (!m_skinObject) return;
    if (m_skeleton) m_skeleton->SetSkin(nullptr);
    if (CSkeletonSkin::IsLive(m_skinObject)) m_skinObject->Release();
    m_skinObject = nullptr;
}

CSkeletonSkin* CSkeletonInstance::CreateSkin(const char* name, const char* const* skinNames,
                                             int32_t count) const {
    if (!m_data) return nullptr;
    auto* skin = new skel::Skin(name ? name : "");
    for (int32_t i = 0; i < count; ++i) {
        const char* from = skinNames[i] ? skinNames[i] : "";
        if (const skel::Skin* found = m_data->FindSkin(from))
            skin->AddSkin(*found);
        else
            Debug("Skin %s not found in skeleton\n", from);
    }
    return new CSkeletonSkin(skin);
}

void CSkeletonInstance::SetSkinObject(CSkeletonSkin* object) {
    if (!m_skeleton || !object || !object->GetSkin()) return;
    if (m_skeleton->skin == object->GetSkin()) return;
    // Counted before the old one is let go of: it may be the same object.
    object->AddRef();
    ReleaseSkinObject();
    m_skinObject = object;
    m_skeleton->SetSkin(object->GetSkin());
    ResetSlotsToSetupPose();
}

void CSkeletonInstance::SetSkinByName(const char* name) {
    if (!m_skeleton) return;
    ReleaseSkinObject();
    std::string wanted;
    if (name) {
        wanted = name;
    } else {
        if (!m_data->defaultSkin) return;
        wanted = m_data->defaultSkin->Name();
    }
    if (m_skeleton->skin && m_skeleton->skin->Name() == wanted) return;
    if (m_skeleton->SetSkinByName(wanted)) ResetSlotsToSetupPose();
}

std::string CSkeletonInstance::GetSkinName() const {
    return m_skeleton && m_skeleton->skin ? m_skeleton->skin->Name() : std::string();
}

void CSkeletonInstance::ResetSlotsToSetupPose() {
    if (!m_skeleton) return;
    m_skeleton->drawOrder.clear();
    for (skel::Slot& slot : m_skeleton->slots) {
        m_skeleton->drawOrder.push_back(&slot);
        slot.color = slot.data->color;
        slot.darkColor = slot.data->darkColor;
        slot.hasDarkColor = slot.data->hasDarkColor;
        slot.attachment = slot.data->attachmentName.empty()
                              ? nullptr
                              : m_skeleton->GetAttachment(slot.data->index, slot.data->attachmentName);
    }
}

// --- slots ----------------------------------------------------------------------------------------

float CSkeletonInstance::GetSlotAlpha(const char* name) const {
    const skel::Slot* slot = m_skeleton && name ? m_skeleton->FindSlot(name) : nullptr;
    return slot ? slot->color.a : 1.0f;
}

int32_t CSkeletonInstance::GetSlotColour(const char* name) const {
    const skel::Slot* slot = m_skeleton && name ? m_skeleton->FindSlot(name) : nullptr;
    if (!slot) return -1;
    auto byte = [](float v) { return static_cast<uint32_t>(std::clamp(v, 0.0f, 1.0f) * 255.0f); };
    return static_cast<int32_t>(byte(slot->color.r) | byte(slot->color.g) << 8 | byte(slot->color.b) << 16 |
                                0xFF000000u);
}

void CSkeletonInstance::SetSlotAlpha(const char* name, float alpha) {
    skel::Slot* slot = m_skeleton && name ? m_skeleton->FindSlot(name) : nullptr;
    if (slot) slot->color.a = alpha;
}

void CSkeletonInstance::SetSlotColour(const char* name, int32_t colour) {
    skel::Slot* slot = m_skeleton && name ? m_skeleton->FindSlot(name) : nullptr;
    if (!slot) return;
    slot->color.r = (colour & 0xFF) / 255.0f;
    slot->color.g = ((colour >> 8) & 0xFF) / 255.0f;
    slot->color.b = ((colour >> 16) & 0xFF) / 255.0f;
}

// --- bounds ---------------------------------------------------------------------------------------

bool CSkeletonInstance::GetMinMax(float* minX, float* minY, float* maxX, float* maxY) {
    if (!m_skeleton) return false;
    UpdateBounds();
    if (m_rotatedBounds->Count() == 0) return false;
    *minX = m_rotatedBounds->minX;
    *minY = m_rotatedBounds->minY;
    *maxX = m_rotatedBounds->maxX;
    *maxY = m_rotatedBounds->maxY;
    return true;
}

int32_t CSkeletonInstance::GetNumBounds() {
    if (!m_skeleton) return 0;
    UpdateBounds();
    return m_rotatedBounds->Count();
}

// --- attachments ----------------------------------------------------------------------------------

bool CSkeletonInstance::CreateAttachment(const char* name, const char* pageName, int32_t texturePage, float w,
                                         float h, float u, float v, float u2, float v2, float x, float y,
                                         float xscale, float yscale, float rotation,
                                         const skel::Color& colour, bool replace) {
    if (!m_skeleton || !name || !m_data || m_data->skins.empty()) return false;
    int32_t existing = -1;
    for (size_t i = 0; i < m_createdAttachments.size(); ++i)
        if (m_createdAttachments[i]->name == name) existing = static_cast<int32_t>(i);
    if (existing >= 0 && !replace) {
        ReportRuntimeError("Custom attachment with name '%s' already exists", name);
        return false;
    }
    auto* atlas = new skel::Atlas();
    const TexturePage* tp = TexturePage_Get(texturePage);
    skel::AtlasPage* page = atlas->AddPage(pageName ? pageName : "", tp ? tp->width : 1, tp ? tp->height : 1);
    auto* object = new SkeletonPageObject{nullptr, texturePage, true};
    page->rendererObject = object;
    skel::AtlasRegion* region = atlas->AddRegion(page, name);
    region->u = u, region->v = v, region->u2 = u2, region->v2 = v2;
    region->width = region->originalWidth = static_cast<int>(w);
    region->height = region->originalHeight = static_cast<int>(h);
    std::string error;
    std::shared_ptr<skel::RegionAttachment> attachment =
        skel::AtlasAttachmentLoader(atlas).NewRegionAttachment(name, name, &error);
    if (!attachment) {
        DisposeCreatedAtlas(atlas);
        return false;
    }
    attachment->width = w, attachment->height = h;
    attachment->x = x, attachment->y = y;
    attachment->scaleX = xscale, attachment->scaleY = yscale;
    attachment->rotation = rotation;
    attachment->color = colour;
    attachment->UpdateOffset();
    if (existing >= 0) {
        ReplaceAttachmentInSlots(m_createdAttachments[existing].get(), attachment.get());
        DisposeCreatedAtlas(m_createdAtlases[existing]);
        m_createdAttachments[existing] = attachment;
        m_createdAtlases[existing] = atlas;
    } else {
        m_createdAttachments.push_back(attachment);
        m_createdAtlases.push_back(atlas);
    }
    return true;
}

bool CSkeletonInstance::CreateAttachmentFromSprite(const char* name, const CSprite* sprite, int32_t frame,
                                                   float xo, float yo, float xscale, float yscale,
                                                   float rotation, int32_t colour, float alpha,
                                                   bool replace) {
    if (!m_skeleton || !sprite) return false;
    const char* spriteName = sprite->name ? sprite->name : "";
    if (sprite->frames.empty()) {
        Debug("ERROR: Sprite '%s' is not valid for use as an attachment\n", spriteName);
        return false;
    }
    // A frame outside the sprite's frames is refused rather than wrapped onto one of them.
    if (frame < 0 || static_cast<size_t>(frame) >= sprite->frames.size()) return false;
    const TPageEntry* entry = sprite->frames[static_cast<size_t>(frame)];
    if (!entry) {
        Debug("ERROR: Sprite '%s' is not valid for use as an attachment\n", spriteName);
        return false;
    }
    const TexturePage* page = TexturePage_Get(entry->page);
    const float tw = page ? page->texelWidth : 0, th = page ? page->texelHeight : 0;
    if (entry->sourceWidth != entry->boundingWidth || entry->sourceHeight != entry->boundingHeight)
        Debug("WARNING: Sprite '%s' is cropped, sprites used by Spine must be uncropped\n", spriteName);
    const skel::Color tint{(colour & 0xFF) / 255.0f, ((colour >> 8) & 0xFF) / 255.0f,
                           ((colour >> 16) & 0xFF) / 255.0f, alpha};
    return CreateAttachment(name, spriteName, entry->page, entry->sourceWidth, entry->sourceHeight,
                            entry->sourceX * tw, entry->sourceY * th,
                            (entry->sourceX + entry->sourceWidth) * tw,
                            (entry->sourceY + entry->sourceHeight) * th, xo - entry->targetX,
                            yo - entry->targetY, xscale, yscale, rotation, tint, replace);
}

void CSkeletonInstance::ReplaceAttachmentInSlots(skel::Attachment* oldOne, skel::Attachment* newOne) {
    if (!m_skeleton) return;
    for (skel::Slot& slot : m_skeleton->slots)
        if (slot.attachment == oldOne) slot.attachment = newOne;
}

bool CSkeletonInstance::DestroyAttachment(const char* name) {
    for (size_t i = 0; name && i < m_createdAttachments.size(); ++i) {
        if (m_createdAttachments[i]->name != name) continue;
        ReplaceAttachmentInSlots(m_createdAttachments[i].get(), nullptr);
        m_createdAttachments.erase(m_createdAttachments.begin() + static_cast<ptrdiff_t>(i));
        DisposeCreatedAtlas(m_createdAtlases[i]);
        m_createdAtlases.erase(m_createdAtlases.begin() + static_cast<ptrdiff_t>(i));
        return true;
    }
    return false;
}

skel::Attachment* CSkeletonInstance::FindAttachment(const char* slot, const char* name,
                                                    bool createdOnly) const {
    if (!m_skeleton || !name) return nullptr;
    if (!createdOnly) {
        const int index = slot ? m_skeleton->FindSlotIndex(slot) : -1;
        if (index >= 0) {
            if (m_skeleton->skin)
                if (skel::Attachment* a = m_skeleton->skin->GetAttachment(index, name)) return a;
            for (const auto& skin : m_data->skins)
                if (skel::Attachment* a = skin->GetAttachment(index, name)) return a;
        }
    }
    for (const auto& created : m_createdAttachments)
        if (created->name == name) return created.get();
    return nullptr;
}

void CSkeletonInstance::SetAttachment(const char* slotName, const char* name, bool createdOnly) {
    if (!m_skeleton) {
        Debug("Skeleton instance invalid - attempting to set attachment \"%s\" on slot \"%s\"\n",
              name ? name : "", slotName ? slotName : "");
        return;
    }
    if (!m_skeleton->skin) {
        Debug("Skeleton instance has no skin set so cannot set attachment \"%s\" on slot \"%s\"\n",
              name ? name : "", slotName ? slotName : "");
        return;
    }
    skel::Slot* slot = slotName ? m_skeleton->FindSlot(slotName) : nullptr;
    if (!slot) return;
    if (!name) {
        slot->attachment = nullptr;
        return;
    }
    if (skel::Attachment* found = FindAttachment(slotName, name, createdOnly)) slot->attachment = found;
}

std::string CSkeletonInstance::GetAttachmentName(const char* slotName) const {
    const skel::Slot* slot = m_skeleton && slotName ? m_skeleton->FindSlot(slotName) : nullptr;
    return slot && slot->attachment ? slot->attachment->name : std::string();
}

// --- bones ----------------------------------------------------------------------------------------

namespace {

bool MapNumber(int32_t map, const char* key, float* out) {
    ScopedRValue v;
    if (!DsMap_FindValue(map, key, &v)) return false;
    *out = static_cast<float>(RValue_AsReal(&v));
    return true;
}

} // namespace

bool CSkeletonInstance::GetBoneData(const char* name, int32_t map) const {
    skel::BoneData* bone = m_data && name ? m_data->FindBone(name) : nullptr;
    if (!bone || !DsMap_Exists(map)) return false;
    std::lock_guard<Mutex> lock(DsMutex());
    DsMap_Clear(map);
    DsMap_AddRealValue(map, "length", bone->length);
    DsMap_AddRealValue(map, "x", bone->x);
    DsMap_AddRealValue(map, "y", bone->y);
    DsMap_AddRealValue(map, "angle", bone->rotation);
    DsMap_AddRealValue(map, "xscale", bone->scaleX);
    DsMap_AddRealValue(map, "yscale", bone->scaleY);
    DsMap_AddStringValue(map, "parent", bone->parent ? bone->parent->name.c_str() : "");
    return true;
}

bool CSkeletonInstance::SetBoneData(const char* name, int32_t map) {
    skel::BoneData* bone = m_data && name ? m_data->FindBone(name) : nullptr;
    if (!bone || !DsMap_Exists(map)) return false;
    std::lock_guard<Mutex> lock(DsMutex());
    MapNumber(map, "length", &bone->length);
    MapNumber(map, "x", &bone->x);
    MapNumber(map, "y", &bone->y);
    MapNumber(map, "angle", &bone->rotation);
    MapNumber(map, "xscale", &bone->scaleX);
    MapNumber(map, "yscale", &bone->scaleY);
    return true;
}

bool CSkeletonInstance::GetBoneState(float x, float y, float angle, const char* name, int32_t map) const {
    skel::Bone* bone = m_skeleton && name ? m_skeleton->FindBone(name) : nullptr;
    if (!bone || !DsMap_Exists(map)) return false;
    const double t = -angle * kPi / 180.0;
    const float c = static_cast<float>(std::cos(t)), s = static_cast<float>(std::sin(t));
    std::lock_guard<Mutex> lock(DsMutex());
    DsMap_Clear(map);
    DsMap_AddRealValue(map, "x", bone->x);
    DsMap_AddRealValue(map, "y", bone->y);
    DsMap_AddRealValue(map, "angle", bone->rotation);
    DsMap_AddRealValue(map, "xscale", bone->scaleX);
    DsMap_AddRealValue(map, "yscale", bone->scaleY);
    DsMap_AddRealValue(map, "worldX", c * bone->worldX - s * bone->worldY + x);
    DsMap_AddRealValue(map, "worldY", s * bone->worldX + c * bone->worldY + y);
    DsMap_AddRealValue(map, "worldAngleX", bone->WorldRotationX() - angle);
    DsMap_AddRealValue(map, "worldAngleY", bone->WorldRotationY() - angle);
    DsMap_AddRealValue(map, "worldScaleX", bone->WorldScaleX());
    DsMap_AddRealValue(map, "worldScaleY", bone->WorldScaleY());
    DsMap_AddRealValue(map, "appliedAngle", bone->arotation);
    if (bone->parent) DsMap_AddStringValue(map, "parent", bone->parent->data->name.c_str());
    return true;
}

bool CSkeletonInstance::SetBoneState(float x, float y, float angle, const char* name, int32_t map) {
    skel::Bone* bone = m_skeleton && name ? m_skeleton->FindBone(name) : nullptr;
    if (!bone || !DsMap_Exists(map)) return false;
    std::lock_guard<Mutex> lock(DsMutex());
    MapNumber(map, "angle", &bone->rotation);
    MapNumber(map, "xscale", &bone->scaleX);
    MapNumber(map, "yscale", &bone->scaleY);
    const double t = -angle * kPi / 180.0;
    const float c = static_cast<float>(std::cos(t)), s = static_cast<float>(std::sin(t));
    float roomX = c * bone->worldX - s * bone->worldY + x, roomY = s * bone->worldX + c * bone->worldY + y;
    MapNumber(map, "worldX", &roomX);
    MapNumber(map, "worldY", &roomY);
    const double a = angle * kPi / 180.0;
    const float ca = static_cast<float>(std::cos(a)), sa = static_cast<float>(std::sin(a));
    const float sx = ca * (roomX - x) - sa * (roomY - y), sy = sa * (roomX - x) + ca * (roomY - y);
    if (std::fabs(sx - bone->worldX) <= 0.01f && std::fabs(sy - bone->worldY) <= 0.01f) {
        MapNumber(map, "x", &bone->x);
        MapNumber(map, "y", &bone->y);
    } else {
        const skel::Bone* space = bone->parent ? bone->parent : bone;
        space->WorldToLocal(sx, sy, &bone->x, &bone->y);
    }
    return true;
}

bool CSkeletonInstance::GetBounds(int32_t index, std::string* name, std::vector<float>* points) {
    if (!m_skeleton) return false;
    UpdateBounds();
    if (index < 0 || index >= m_rotatedBounds->Count()) return false;
    *name = m_rotatedBounds->boxes[index]->name;
    *points = m_rotatedBounds->polygons[index];
    return true;
}

void CSkeletonInstance::ListSlotState(int32_t list) const {
    if (!m_skeleton || !DsList_Exists(list)) return;
    for (const skel::Slot& slot : m_skeleton->slots) {
        const int32_t map = CreateDsMap(3, "name", 0.0, slot.data->name.c_str(), "bone", 0.0,
                                        slot.data->boneData->name.c_str(), "attachment", 0.0,
                                        slot.attachment ? slot.attachment->name.c_str() : "(none)");
        RValue value;
        value.kind = VALUE_REAL;
        value.val = map;
        DsList_Add(list, &value);
        DsList_Mark(list, DsList_Size(list) - 1, DS_MARK_MAP);
    }
}

std::vector<float> CSkeletonInstance::GetEventFrames(const char* animationName, const char* event) const {
    const char* name = animationName ? animationName : "";
    const skel::Animation* animation = m_data ? m_data->FindAnimation(name) : nullptr;
    if (!animation) {
        Debug("WARNING: Could not find animation \"%s\"\n", name);
        return {};
    }
    if (animation->timelines.empty() && !animation->EventTimeline()) {
        Debug("WARNING: Animation \"%s\" has no timelines\n", name);
        return {};
    }
    const skel::Timeline* events = animation->EventTimeline();
    if (!events) {
        Debug("WARNING: Could not find any events in animation \"%s\"\n", name);
        return {};
    }
    std::vector<float> frames;
    const double fps = Skeleton_GameFps();
    for (const skel::Event& e : events->events)
        if (e.data && event && e.data->name == event) frames.push_back(static_cast<float>(e.time * fps));
    if (frames.empty())
        Debug("WARNING: Could not find event with name \"%s\" in animation \"%s\"\n", event ? event : "",
              name);
    return frames;
}
