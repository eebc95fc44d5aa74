// The command line's rows that the page's address reads too, each declared
// here once as it is read. The command line's table (options.cpp) lists them
// where --help shows them, with their section and help; the page reads its
// address by these rows alone, so that it carries none of the other options'
// parsers and no help.
#pragma once

#include <array>

#include "host/options/option_rows.h"
#include "host/options/option_table.h"
#include "host/options/options.h"
#include "host/picture/scaling.h"

namespace host::page_options {

inline constexpr std::array<rows::Choice<Scaling>, 3> SCALINGS = {{{scalingName(Scaling::integer), Scaling::integer},
                                                                   {scalingName(Scaling::sharp), Scaling::sharp},
                                                                   {scalingName(Scaling::nearest), Scaling::nearest}}};

inline constexpr rows::Range FRAME_NUMBER = {0, MAX_FRAME_COUNT - 1};

inline constexpr OptionSpec KEY = {.name = "--key",
                                   .valueName = "NAME@F[+D]",
                                   .takes = Takes::value,
                                   .repeatable = true,
                                   .page = true,
                                   .apply = rows::appended<&Options::keys, parseKeyPress>};

inline constexpr OptionSpec DIGEST = {
    .name = "--digest", .needs = "--headless", .page = true, .apply = rows::flag<&Options::digest>};

inline constexpr OptionSpec DIGEST_RANGE = {.name = "--digest-range",
                                            .valueName = "F:L",
                                            .takes = Takes::value,
                                            .needs = "--digest",
                                            .page = true,
                                            .apply = rows::parsed<&Options::digestRange, frameRange>};

inline constexpr OptionSpec SCALING = {.name = "--scaling",
                                       .valueName = "integer|sharp|nearest",
                                       .takes = Takes::value,
                                       .use = Use::window,
                                       .page = true,
                                       .apply = rows::choice<&Options::scaling, SCALINGS>};

inline constexpr OptionSpec SCANLINES = {
    .name = "--scanlines", .use = Use::window, .page = true, .apply = rows::flag<&Options::scanlines>};

inline constexpr OptionSpec PAUSE_AT = {.name = "--pause-at",
                                        .valueName = "N",
                                        .takes = Takes::value,
                                        .use = Use::window,
                                        .page = true,
                                        .apply = rows::number<&Options::pauseAt, FRAME_NUMBER>};

// The page's table: every row above, and only those.
inline constexpr std::array<OptionSpec, 6> ROWS = {KEY, DIGEST, DIGEST_RANGE, SCALING, SCANLINES, PAUSE_AT};

}  // namespace host::page_options
