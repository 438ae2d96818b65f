// Skeleton instances: one instance's (or one temporary draw's) own skeleton and animation state
// over the shared data of a skeleton sprite. An instance's image index is a frame number; posing
// for a new frame advances the animation state by the time between the two frames.
//
// Instances live above this layer: what the wrapper needs of them (the game's frame rate, their
// sprite, performing their events) comes through g_SkeletonInstanceHooks, which the world fills.
// Main thread only.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

class BRObjectBase;
class CSkeletonSkin;
class CSprite;
class CSkeletonSprite;
struct SpriteBox;

namespace skel {
class Animation;
class Attachment;
struct Color;
class AnimationState;
class AnimationStateData;
class Atlas;
class RegionAttachment;
class Skeleton;
class SkeletonBounds;
class SkeletonData;
} // namespace skel

struct SkeletonInstanceHooks {
    double (*gameFps)() = nullptr;                          // the game's frames per second
    CSprite* (*spriteOf)(BRObjectBase* instance) = nullptr; // the instance's sprite, or null
    // Performs Other event `subtype` of the instance through the guarded event call.
    void (*performOtherEvent)(BRObjectBase* instance, int32_t subtype) = nullptr;
    void (*setEventDataMap)(int32_t map) = nullptr; // event_data (-1: none)
    float (*imageSpeedOf)(BRObjectBase* instance) = nullptr;
    // The frame to pose an instance at: its image index (rescaled when the animation's frame count
    // changed) plus its pending frame advance, which is cleared.
    float (*takeFrameOf)(BRObjectBase* instance) = nullptr;
    // The instance's image scales and angle (degrees).
    void (*transformOf)(BRObjectBase* instance, float* xscale, float* yscale, float* angle) = nullptr;
};
extern SkeletonInstanceHooks g_SkeletonInstanceHooks;

// Other events raised for skeleton instances.
inline constexpr int32_t kOtherAnimationUpdate = 58;
inline constexpr int32_t kOtherAnimationEvent = 59;

// The instance whose skeleton is being posed or drawn (null otherwise); events go to it.
extern BRObjectBase* g_SkeletonCurrentInstance;

// Seconds per frame of a sprite: 1 / its speed in frames per second, else 1 / the game's frames
// per second. A speed of 0 gives 0: frames at that speed never advance the animation.
double Skeleton_SecondsPerFrame(const CSprite* sprite);
// The game's frames per second (60 without the hook).
double Skeleton_GameFps();

class CSkeletonInstance {
public:
    ~CSkeletonInstance();
    CSkeletonInstance(const CSkeletonInstance&) = delete;
    CSkeletonInstance& operator=(const CSkeletonInstance&) = delete;

    // Takes the source's animation, skin, slot attachments, mix times and pose (this one made by
    // CSkeletonInstance_Init on the source's data).
    void CopyFrom(const CSkeletonInstance& source);

    // Poses the skeleton for frame f -> true when the pose changed. With an instance, Other event
    // 58 follows the pose.
    bool Update(float frame, float xscale, float yscale, float angle, BRObjectBase* instance,
                const CSprite* sprite);
    // Poses for the instance (its frame, scales, angle and sprite) with it as the current instance,
    // which is not passed on: no Animation Update event follows.
    bool UpdateForInstance(BRObjectBase* instance);
    void UpdateBounds();
    // Room box of the rotated bounds posed for the frame -> false without bounding boxes.
    bool GetBoundingBox(SpriteBox* out, float x, float y, float frame, float xscale, float yscale,
                        float angle, const CSprite* sprite);

    bool CollidePoint(const CSprite* sprite, float frame, float x, float y, float xscale, float yscale,
                      float angle, float px, float py);
    bool CollideLine(const CSprite* sprite, float frame, float x, float y, float xscale, float yscale,
                     float angle, float x1, float y1, float x2, float y2);
    bool CollideRectangle(const CSprite* sprite, float frame, float x, float y, float xscale, float yscale,
                          float angle, float left, float top, float right, float bottom);
    // The ellipse inscribed in the rectangle.
    bool CollideEllipse(const CSprite* sprite, float frame, float x, float y, float xscale, float yscale,
                        float angle, float left, float top, float right, float bottom);
    // Both skeletons posed by their callers.
    bool CollideSkeleton(float x, float y, const CSkeletonInstance& other, float otherX, float otherY);
    // A precise mask of another instance's sprite: frame, position, scales, angle and box of it.
    bool CollideMask(const CSprite* sprite, float frame, float x, float y, float xscale, float yscale,
                     float angle, const CSprite* otherSprite, int32_t otherFrame, float otherX, float otherY,
                     float otherXscale, float otherYscale, float otherAngle, const SpriteBox& otherBox);

    // --- animations and tracks
    bool SetAnimation(const char* name, bool loop, BRObjectBase* instance);
    bool SetAnimationExt(const char* name, int32_t track, bool loop, BRObjectBase* instance);
    void SetMix(const char* from, const char* to, float duration);
    void ClearTrack(int32_t track, bool reset, float duration);
    bool IsTrackFinished(int32_t track) const;
    bool IsTrackLooping(int32_t track) const;
    float GetTrackDurationFrames(const CSprite* sprite, int32_t track) const;
    float GetTrackFrame(int32_t track) const;
    void SetTrackFrame(int32_t track, float frame);
    std::string GetTrackAnimationName(int32_t track) const;
    float GetAnimationDuration(const char* name) const;
    int32_t GetAnimationFrames(const char* name) const;

    // --- skins
    // A new collected skin (count 0) named `name` with every attachment of each named skin of the
    // data; null without skeleton data.
    CSkeletonSkin* CreateSkin(const char* name, const char* const* skinNames, int32_t count) const;
    // Shows the object's skin, holding a count on it (the one held before let go of).
    void SetSkinObject(CSkeletonSkin* skin);
    CSkeletonSkin* GetSkinObject() const { return m_skinObject; }
    // Lets go of a held skin object; null: the data's default skin.
    void SetSkinByName(const char* name);
    std::string GetSkinName() const;
    void ResetSlotsToSetupPose();

    // --- attachments made at run time (a private atlas naming the texture page, never owning it)
    bool CreateAttachment(const char* name, const char* pageName, int32_t texturePage, float width,
                          float height, float u, float v, float u2, float v2, float x, float y, float xscale,
                          float yscale, float rotation, const skel::Color& colour, bool replace);
    // The same from a frame of a bitmap sprite (colour: 24-bit, alpha 0..1) -> false when nothing
    // was made: no frame entries ("ERROR: ... not valid ..."), a frame outside the sprite's frames,
    // or the attachment refused.
    bool CreateAttachmentFromSprite(const char* name, const CSprite* sprite, int32_t frame, float xorigin,
                                    float yorigin, float xscale, float yscale, float rotation, int32_t colour,
                                    float alpha, bool replace);
    bool DestroyAttachment(const char* name);
    void SetAttachment(const char* slot, const char* name, bool createdOnly);
    skel::Attachment* FindAttachment(const char* slot, const char* name, bool createdOnly) const;
    std::string GetAttachmentName(const char* slot) const;
    void ReplaceAttachmentInSlots(skel::Attachment* oldOne, skel::Attachment* newOne);

    // --- bones, through data-structure maps (x, y, angle: the instance's position and angle)
    bool GetBoneData(const char* bone, int32_t map) const;
    bool SetBoneData(const char* bone, int32_t map);
    bool GetBoneState(float x, float y, float angle, const char* bone, int32_t map) const;
    bool SetBoneState(float x, float y, float angle, const char* bone, int32_t map);

    // --- slots
    float GetSlotAlpha(const char* slot) const;
    int32_t GetSlotColour(const char* slot) const;
    void SetSlotAlpha(const char* slot, float alpha);
    void SetSlotColour(const char* slot, int32_t colour);

    // For each slot in slot order a new map {"name", "bone", "attachment" or "(none)"} appended to
    // the list.
    void ListSlotState(int32_t list) const;
    // The frames (game frames) of the animation's keys of the event, in timeline order; empty with
    // a warning when the animation, its timelines, its event timeline or the event is missing.
    std::vector<float> GetEventFrames(const char* animation, const char* event) const;

    // --- bounds (rotated, relative to the instance's position)
    bool GetMinMax(float* minX, float* minY, float* maxX, float* maxY);
    int32_t GetNumBounds();
    // The bounding box's attachment name and points (x, y pairs) -> false for an index out of range.
    bool GetBounds(int32_t index, std::string* name, std::vector<float>* points);

    skel::Skeleton* GetSkeleton() const { return m_skeleton; }
    skel::AnimationState* GetAnimationState() const { return m_state; }
    skel::SkeletonBounds* GetRotatedBounds() const { return m_rotatedBounds; }
    float GetFrame() const { return m_frame; }
    void SetFrame(float frame) { m_frame = frame; }
    int32_t GetDirection() const { return m_direction; }
    float GetAngle() const { return m_angle; }

    float m_frame = 0;
    int32_t m_direction = 0;
    float m_lastEventFrame = -1;
    bool m_drawCollision = false;
    bool m_restart = false;
    float m_angle = 0;
    // Region attachments made at run time and the private atlas each one's region lives in.
    std::vector<std::shared_ptr<skel::RegionAttachment>> m_createdAttachments;
    std::vector<skel::Atlas*> m_createdAtlases;

private:
    friend CSkeletonInstance* CSkeletonInstance_Init(skel::SkeletonData* data);
    CSkeletonInstance() = default;
    // The skeleton shows no skin and the held skin object's count is released.
    void ReleaseSkinObject();

    skel::Skeleton* m_skeleton = nullptr;
    skel::SkeletonBounds* m_bounds = nullptr;
    skel::SkeletonBounds* m_rotatedBounds = nullptr;
    skel::Animation* m_currentAnimation = nullptr;
    skel::AnimationState* m_state = nullptr;
    skel::AnimationStateData* m_stateData = nullptr;
    skel::SkeletonData* m_data = nullptr;  // the skeleton sprite's
    CSkeletonSkin* m_skinObject = nullptr; // null when the skin was set by name
};

// A new skeleton instance of the data (first animation looping, default skin); never null, but
// without data it has no skeleton and every operation does nothing.
CSkeletonInstance* CSkeletonInstance_Init(skel::SkeletonData* data);
// The same for a sprite's skeleton data (null data for a sprite without any).
CSkeletonInstance* CSkeletonInstance_Init(const CSprite* sprite);
