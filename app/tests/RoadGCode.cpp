/*
 * Replays G-code line by line, carrying position, motion mode and toolpath name forward, so that
 * each move knows its start, end and centre.
 */
#include "app/tests/RoadGCode.h"

#include <cmath>
#include <cstdlib>
#include <numbers>
#include <sstream>

gePoint2 RoadMove::Middle() const
{
    if (!IsArc())
        return {(x0 + x) / 2, (y0 + y) / 2};
    const double r = std::hypot(x0 - cx, y0 - cy);
    double a0 = std::atan2(y0 - cy, x0 - cx), a1 = std::atan2(y - cy, x - cx);
    // For a quarter turn from (10,0) to (0,10) about the origin, G3 sweeps +90 degrees and its
    // middle is (7.07,7.07); G2 gets 90 - 360 = -270 and (-7.07,-7.07). Equal ends give a full
    // circle.
    double sweep = a1 - a0;
    if (g == 3 && sweep <= 0)
        sweep += 2 * std::numbers::pi;
    if (g == 2 && sweep >= 0)
        sweep -= 2 * std::numbers::pi;
    const double a = a0 + sweep / 2;
    return {cx + r * std::cos(a), cy + r * std::sin(a)};
}

std::vector<RoadMove> ReadRoadGCode(const std::string& text, std::string& error)
{
    std::vector<RoadMove> moves;
    std::istringstream in(text);
    std::string line, toolpath;
    int number = 0, modal = -1;
    double x = 0, y = 0, z = 0;
    while (std::getline(in, line)) {
        ++number;
        if (line.rfind("(Toolpath ", 0) == 0 && line.size() > 11) {
            // The prefix has 10 characters and the closing bracket one: "(Toolpath Outline)" has
            // 18, so 7 are taken, "Outline".
            toolpath = line.substr(10, line.size() - 11);
            continue;
        }
        if (line.empty() || line[0] == '(')
            continue;
        RoadMove m;
        m.x0 = x;
        m.y0 = y;
        m.z0 = z;
        double i = 0, j = 0;
        bool motion = false, axis = false;
        std::istringstream words(line);
        std::string word;
        while (words >> word) {
            const char letter = word[0];
            char* end = nullptr;
            const double value = std::strtod(word.c_str() + 1, &end);
            // A word without a number stops the reading; the moves before it are still returned.
            if (end == word.c_str() + 1) {
                error = "line " + std::to_string(number) + ": " + line;
                return moves;
            }
            switch (letter) {
            case 'G':
                // Other G words, such as G91.1, leave the motion mode alone.
                if (value == 0 || value == 1 || value == 2 || value == 3) {
                    modal = static_cast<int>(value);
                    motion = true;
                }
                break;
            case 'X': x = value; axis = true; break;
            case 'Y': y = value; axis = true; break;
            case 'Z': z = value; axis = true; break;
            case 'I': i = value; break;
            case 'J': j = value; break;
            default: break;
            }
        }
        // A G word alone only sets the mode for later lines; coordinates before any mode change
        // the position but make no move.
        if (!axis || (!motion && modal < 0))
            continue;
        m.g = modal;
        m.x = x;
        m.y = y;
        m.z = z;
        m.cx = m.x0 + i;
        m.cy = m.y0 + j;
        m.toolpath = toolpath;
        m.line = number;
        moves.push_back(m);
    }
    return moves;
}
