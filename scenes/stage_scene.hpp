// StageScene: the constant content of one stage scene, and the checks that every stage's table
// must pass at compile time.
#pragma once

#include <algorithm>
#include <array>
#include <cstddef>
#include <optional>
#include <span>
#include <string_view>

#include "console/console.hpp"

namespace scenes {

using console::operator""_cp;

// Colours of the PC text palette that the scenes use.
using console::colour::blue;   // the wipe, on the blue background of a turn
using console::colour::brown;  // the art, and the colour in which every wipe ends
using console::colour::red;    // the messages of stages 2 to 9

// One complaint: a text, or a text, the current weight in decimal and a second text.
struct Message {
    std::string_view text;
    std::optional<std::string_view> after_weight = std::nullopt;  // set: the weight goes between
};

// One line of a frame: written from column 1 of `row` as `lead` blanks and then `text`.
struct FrameLine {
    int row;
    int lead;
    std::string_view text;
};

struct StageScene {
    bool opens_with_wipe;               // stage 1: wipe and six line ends before the message
    std::optional<int> message_colour;  // none: the message keeps the colour already set
    std::array<Message, 6> messages;    // by draw 0 to 5
    std::span<const FrameLine> frame_1;
    int pause_1_ms;
    std::span<const FrameLine> frame_2;
    int pause_2_ms;
};

// The art of every frame stands inside the area that the wipe paints over.
inline constexpr int first_art_row = 5;
inline constexpr int last_art_row = 19;
inline constexpr int first_art_column = 17;
inline constexpr int last_art_column = 51;
inline constexpr int screen_width = 80;
// "-32768": the widest weight a message can carry.
inline constexpr std::size_t widest_weight = 6;

// No byte that the screen acts on (bell, backspace, line feed, carriage return) instead of showing.
constexpr bool shows_as_is(std::string_view text) {
    return std::none_of(text.begin(), text.end(),
                        [](char ch) { return static_cast<unsigned char>(ch) < ' '; });
}

constexpr std::size_t leading_blanks(std::string_view text) {
    const std::size_t first = text.find_first_not_of(' ');
    return first == std::string_view::npos ? text.size() : first;
}

// Stays on one row of the 80-column screen, whatever weight it carries.
constexpr bool fits_one_row(const Message& message) {
    const std::size_t length =
        message.text.size() + (message.after_weight ? widest_weight + message.after_weight->size() : 0);
    return length <= screen_width && shows_as_is(message.text) &&
           shows_as_is(message.after_weight.value_or(std::string_view{}));
}

constexpr bool within_art_area(const FrameLine& line) {
    const std::size_t last = line.text.find_last_not_of(' ');
    return line.row >= first_art_row && line.row <= last_art_row && line.lead >= 0 &&
           last != std::string_view::npos &&
           line.lead + 1 + static_cast<int>(leading_blanks(line.text)) >= first_art_column &&
           line.lead + 1 + static_cast<int>(last) <= last_art_column && shows_as_is(line.text);
}

constexpr bool each_row_once(std::span<const FrameLine> frame) {
    for (std::size_t i = 0; i < frame.size(); ++i) {
        for (std::size_t j = i + 1; j < frame.size(); ++j) {
            if (frame[i].row == frame[j].row) {
                return false;
            }
        }
    }
    return true;
}

constexpr bool well_formed(std::span<const FrameLine> frame) {
    return !frame.empty() && each_row_once(frame) && std::all_of(frame.begin(), frame.end(), within_art_area);
}

constexpr bool well_formed(const StageScene& scene) {
    return std::all_of(scene.messages.begin(), scene.messages.end(), fits_one_row) &&
           well_formed(scene.frame_1) && well_formed(scene.frame_2) && scene.pause_1_ms > 0 &&
           scene.pause_2_ms > 0;
}

}  // namespace scenes
