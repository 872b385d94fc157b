#pragma once

#include <string>

#include "app/program.h"

namespace sorori {

// The screen on view in words, for a line that tells a player who cannot see the window
// where the game stands:
//   タイトル            the title
//   操作説明 3/8        the how-to screen, its page of eight
//   コース 12秒         the course, the seconds its TIME box shows
//   ゲームオーバー      the game-over screen
//   ゲームクリア 41秒   the clear screen, the clear time in seconds
// Empty when no screen is on view (before the start, after the end).
std::string screenStatus(const Program& program);

}  // namespace sorori
