// The skeleton built-ins of the graphics table: an instance's own skeleton state (tracks, mixes,
// frames, skins, attachments, bones, slots, bounds), lists of a skeleton sprite's data, and the
// skeleton drawing built-ins. They work only through gfx's skeleton wrapper (CSkeletonInstance,
// CSkeletonSprite).
#pragma once

#include "runtime/function_types.h"

#define SKELETON_BUILTIN(name)                                                                               \
    void name(RValue& result, BRObjectBase* self, BRObjectBase* other, int32_t argc, RValue* args)

SKELETON_BUILTIN(F_SkeletonAnimationSet);
SKELETON_BUILTIN(F_SkeletonAnimationGet); // also skeleton_animation_get_ext
SKELETON_BUILTIN(F_SkeletonAnimationMix);
SKELETON_BUILTIN(F_SkeletonAnimationSetExt);
SKELETON_BUILTIN(F_SkeletonAnimationGetDuration);
SKELETON_BUILTIN(F_SkeletonAnimationGetFrames);
SKELETON_BUILTIN(F_SkeletonAnimationClear);
SKELETON_BUILTIN(F_SkeletonAnimationGetFrame);
SKELETON_BUILTIN(F_SkeletonAnimationSetFrame);
SKELETON_BUILTIN(F_SkeletonAnimationIsLooping);
SKELETON_BUILTIN(F_SkeletonAnimationIsFinished);
SKELETON_BUILTIN(F_SkeletonAnimationGetPosition);
SKELETON_BUILTIN(F_SkeletonAnimationSetPosition);
SKELETON_BUILTIN(F_SkeletonAnimationGetEventFrames);

SKELETON_BUILTIN(F_SkeletonSkinSet);
SKELETON_BUILTIN(F_SkeletonSkinGet);
SKELETON_BUILTIN(F_SkeletonSkinCreate);

SKELETON_BUILTIN(F_SkeletonAttachmentSet);
SKELETON_BUILTIN(F_SkeletonAttachmentGet);
SKELETON_BUILTIN(F_SkeletonAttachmentCreate);
SKELETON_BUILTIN(F_SkeletonAttachmentCreateColour);
SKELETON_BUILTIN(F_SkeletonAttachmentReplace);
SKELETON_BUILTIN(F_SkeletonAttachmentReplaceColour);
SKELETON_BUILTIN(F_SkeletonAttachmentDestroy);
SKELETON_BUILTIN(F_SkeletonAttachmentExists);
SKELETON_BUILTIN(F_SkeletonCollisionDrawSet);

SKELETON_BUILTIN(F_SkeletonBoneDataGet);
SKELETON_BUILTIN(F_SkeletonBoneDataSet);
SKELETON_BUILTIN(F_SkeletonBoneStateGet);
SKELETON_BUILTIN(F_SkeletonBoneStateSet);

SKELETON_BUILTIN(F_SkeletonSlotColourSet);
SKELETON_BUILTIN(F_SkeletonSlotColourGet);
SKELETON_BUILTIN(F_SkeletonSlotAlphaGet);
SKELETON_BUILTIN(F_SkeletonSlotDataInstance);
SKELETON_BUILTIN(F_SkeletonFindSlot);
SKELETON_BUILTIN(F_SkeletonGetMinMax);
SKELETON_BUILTIN(F_SkeletonGetNumBounds);
SKELETON_BUILTIN(F_SkeletonGetBounds);

SKELETON_BUILTIN(F_SkeletonAnimationList);
SKELETON_BUILTIN(F_SkeletonSkinList);
SKELETON_BUILTIN(F_SkeletonBoneList);
SKELETON_BUILTIN(F_SkeletonSlotList);
SKELETON_BUILTIN(F_SkeletonSlotData);

SKELETON_BUILTIN(F_DrawSkeleton);
SKELETON_BUILTIN(F_DrawSkeletonTime);
SKELETON_BUILTIN(F_DrawSkeletonInstance);
SKELETON_BUILTIN(F_DrawSkeletonCollision);

#undef SKELETON_BUILTIN
