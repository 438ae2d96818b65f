// The vector sprite cache built-ins of the graphics table: the limit, the prune fraction and age,
// and the cache's statistics (gfx/vector_cache.h holds the cache itself).
#pragma once

#include "runtime/function_types.h"

void F_VectorSpriteCacheLimit(RValue& result, BRObjectBase* self, BRObjectBase* other, int32_t argc,
                              RValue* args);
void F_VectorSpriteCachePruneFraction(RValue& result, BRObjectBase* self, BRObjectBase* other, int32_t argc,
                                      RValue* args);
void F_VectorSpriteCachePruneAge(RValue& result, BRObjectBase* self, BRObjectBase* other, int32_t argc,
                                 RValue* args);
void F_VectorSpriteCacheGetLimit(RValue& result, BRObjectBase* self, BRObjectBase* other, int32_t argc,
                                 RValue* args);
void F_VectorSpriteCacheGetPruneFraction(RValue& result, BRObjectBase* self, BRObjectBase* other,
                                         int32_t argc, RValue* args);
void F_VectorSpriteCacheGetPruneAge(RValue& result, BRObjectBase* self, BRObjectBase* other, int32_t argc,
                                    RValue* args);
void F_VectorSpriteCacheGetUsed(RValue& result, BRObjectBase* self, BRObjectBase* other, int32_t argc,
                                RValue* args);
void F_VectorSpriteCacheGetMaxUsed(RValue& result, BRObjectBase* self, BRObjectBase* other, int32_t argc,
                                   RValue* args);
void F_VectorSpriteCacheGetOldestEntryAge(RValue& result, BRObjectBase* self, BRObjectBase* other,
                                          int32_t argc, RValue* args);
