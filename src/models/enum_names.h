#pragma once

#include <array>
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace tavrin {

// Value names of an enum whose values run 0..N-1 in declaration order. Names are what the backend
// stores; the text form ("ViewMode.grid") is what logs and displays of the raw value show.
template <typename Enum, std::size_t N> struct EnumNames {
    std::string_view typeName;
    std::array<std::string_view, N> names;

    constexpr std::string_view nameOf(Enum value) const {
        const auto index = static_cast<std::size_t>(value);
        return index < N ? names[index] : std::string_view{};
    }

    std::string textOf(Enum value) const {
        std::string text(typeName);
        text += '.';
        text += nameOf(value);
        return text;
    }

    // Exact, case-sensitive match.
    constexpr std::optional<Enum> byName(std::string_view name) const {
        for (std::size_t i = 0; i < N; ++i) {
            if (names[i] == name) {
                return static_cast<Enum>(i);
            }
        }
        return std::nullopt;
    }
};

} // namespace tavrin
