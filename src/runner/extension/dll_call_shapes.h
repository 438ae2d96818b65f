// The native call shapes of library functions: the declared argument count and types choose the
// signature. 0 arguments; 1 to 4 arguments, each a double or a text by its type (2^n shapes per
// count); 5 to 16 arguments, all doubles. Every shape returns a double or a text. The plain and
// decorated conventions are one convention on this platform, so one family serves both.
//
// The shapes are generated from templates into one table per count, indexed by the type mask
// (bit i: argument i is a text).
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <utility>

namespace dll_shapes {

// Argument i of a mixed shape: the text slot when bit i of the mask is set, else the number slot.
template <uint32_t Mask, size_t I>
using Arg = std::conditional_t<((Mask >> I) & 1u) != 0, const char*, double>;

template <uint32_t Mask, size_t I>
Arg<Mask, I> Pick(const double* numbers, const char* const* texts) {
    if constexpr (((Mask >> I) & 1u) != 0)
        return texts[I];
    else
        return numbers[I];
}

template <typename R, uint32_t Mask, size_t... I>
R CallMixed(void* procedure, const double* numbers, const char* const* texts, std::index_sequence<I...>) {
    using Function = R (*)(Arg<Mask, I>...);
    return reinterpret_cast<Function>(procedure)(Pick<Mask, I>(numbers, texts)...);
}

template <typename R, size_t... I>
R CallNumbers(void* procedure, const double* numbers, std::index_sequence<I...>) {
    using Function = R (*)(decltype(static_cast<void>(I), double())...);
    return reinterpret_cast<Function>(procedure)(numbers[I]...);
}

template <typename R>
using Shape = R (*)(void* procedure, const double* numbers, const char* const* texts);

template <typename R, size_t N, uint32_t Mask>
R MixedShape(void* procedure, const double* numbers, const char* const* texts) {
    return CallMixed<R, Mask>(procedure, numbers, texts, std::make_index_sequence<N>{});
}

template <typename R, size_t N>
R NumberShape(void* procedure, const double* numbers, const char* const*) {
    return CallNumbers<R>(procedure, numbers, std::make_index_sequence<N>{});
}

// The 2^N mixed shapes of N arguments, by mask.
template <typename R, size_t N, uint32_t... Masks>
constexpr std::array<Shape<R>, sizeof...(Masks)> MixedTable(std::integer_sequence<uint32_t, Masks...>) {
    return {&MixedShape<R, N, Masks>...};
}

// The all-number shapes of 0 to 16 arguments, by count.
template <typename R, size_t... N>
constexpr std::array<Shape<R>, sizeof...(N)> NumberTable(std::index_sequence<N...>) {
    return {&NumberShape<R, N>...};
}

// The shape for a declared count (0 to 16) and text mask (only used up to 4 arguments).
template <typename R>
Shape<R> Select(int32_t count, uint32_t textMask) {
    static constexpr auto numbers = NumberTable<R>(std::make_index_sequence<17>{});
    static constexpr auto one = MixedTable<R, 1>(std::make_integer_sequence<uint32_t, 2>{});
    static constexpr auto two = MixedTable<R, 2>(std::make_integer_sequence<uint32_t, 4>{});
    static constexpr auto three = MixedTable<R, 3>(std::make_integer_sequence<uint32_t, 8>{});
    static constexpr auto four = MixedTable<R, 4>(std::make_integer_sequence<uint32_t, 16>{});
    switch (count) {
    case 1:
        return one[textMask & 1u];
    case 2:
        return two[textMask & 3u];
    case 3:
        return three[textMask & 7u];
    case 4:
        return four[textMask & 15u];
    default:
        return count >= 0 && count <= 16 ? numbers[static_cast<size_t>(count)] : nullptr;
    }
}

} // namespace dll_shapes
