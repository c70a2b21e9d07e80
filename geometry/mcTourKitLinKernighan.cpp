#include "geometry/mcTourKitLinKernighan.h"

#include "geometry/mcTourKitCandidates.h"

#include <algorithm>
#include <array>
#include <deque>
#include <new>

namespace {

constexpr int kQuadrantNeighbours = 2;
// How deep a chain of 2-opt steps may go, and how many alternatives its first steps try.
constexpr int kMaxSearchDepth = 10;
constexpr std::array<int, 3> kBreadth{3, 2, 1};
constexpr int kMaxBreadth = 3;
// Or-opt moves carry runs of up to three points; kicks swap runs of up to ten, small enough
// for the re-optimisation to stay local.
constexpr int kMaxOrRun = 3;
constexpr int kMaxKickRun = 10;
// The edge from the last point back to the first closes the path into a cycle. It costs so much
// less than nothing that breaking it never pays, so no move ever takes it out.
constexpr long long kFixedEdgeCost = -(1LL << 52);

class Search {
public:
    Search(const std::vector<mcTourKitPoint>& points, std::mt19937& random)
        : m_points(points), m_n(static_cast<int>(points.size())), m_candidates(points, kQuadrantNeighbours),
          m_random(random)
    {
        m_tour.resize(m_n);
        m_pos.resize(m_n);
        for (int i = 0; i < m_n; ++i)
            m_tour[i] = m_pos[i] = i;
        m_queued.assign(m_n, 0);
        for (int i = 0; i < m_n; ++i)
            m_length += D(m_tour[i], m_tour[(i + 1) % m_n]);
    }

    void Run(int kicks)
    {
        for (int i = 0; i < m_n; ++i)
            Enqueue(i);
        Optimise(false);
        for (int k = 0; k < kicks; ++k) {
            const long long before = m_length;
            if (!Kick())
                continue;
            Optimise(true);
            if (m_length > before) {
                UndoTo(0);
                m_length = before;
            }
            m_log.clear();
        }
    }

    // The path from the first point to the last, or false when the closing edge went missing.
    bool Path(std::vector<int>& order) const
    {
        const int last = m_n - 1;
        bool forward;
        if (Prev(0) == last)
            forward = true;
        else if (Next(0) == last)
            forward = false;
        else
            return false;
        order.clear();
        order.reserve(m_n);
        for (int i = 0, v = 0; i < m_n; ++i, v = forward ? Next(v) : Prev(v))
            order.push_back(v);
        return order.back() == last;
    }

private:
    struct Move {
        bool swap; // a run swap (a = position, b and c = run lengths), else a 2-opt move
        int a, b, c, d;
    };

    bool IsFixed(int a, int b) const
    {
        return (a == 0 && b == m_n - 1) || (a == m_n - 1 && b == 0);
    }
    long long D(int a, int b) const
    {
        return IsFixed(a, b) ? kFixedEdgeCost : mcTourKitDistance(m_points[a], m_points[b]);
    }
    int At(int position) const { return m_tour[position % m_n]; }
    int Next(int v) const { return m_pos[v] + 1 == m_n ? m_tour[0] : m_tour[m_pos[v] + 1]; }
    int Prev(int v) const { return m_pos[v] == 0 ? m_tour[m_n - 1] : m_tour[m_pos[v] - 1]; }
    int Succ(int v, bool forward) const { return forward ? Next(v) : Prev(v); }

    void Enqueue(int v)
    {
        if (!m_queued[v]) {
            m_queued[v] = 1;
            m_queue.push_back(v);
        }
    }

    // Reverses the path that runs forward from `from` to `to`, or the rest of the cycle when that
    // is shorter: both give the same cycle.
    void Reverse(int from, int to)
    {
        int i = m_pos[from];
        int j = m_pos[to];
        int len = j - i;
        if (len < 0)
            len += m_n;
        ++len;
        if (2 * len > m_n) {
            i = m_pos[Next(to)];
            j = m_pos[Prev(from)];
            len = m_n - len;
        }
        for (int s = len / 2; s > 0; --s) {
            const int u = m_tour[i];
            const int v = m_tour[j];
            m_tour[i] = v;
            m_pos[v] = i;
            m_tour[j] = u;
            m_pos[u] = j;
            if (++i == m_n)
                i = 0;
            if (--j < 0)
                j = m_n - 1;
        }
    }

    // Removes the edges (a, b) and (c, d) and adds (a, c) and (b, d); b follows a the way d
    // follows c.
    void TwoOpt(int a, int b, int c, int d)
    {
        if (Next(a) == b)
            Reverse(b, c);
        else
            Reverse(a, d);
        m_log.push_back({false, a, b, c, d});
        m_touched.insert(m_touched.end(), {a, b, c, d});
    }

    // The runs at positions i+1 ... i+l1 and i+l1+1 ... i+l1+l2 trade places.
    void SwapRuns(int i, int l1, int l2)
    {
        m_scratch.resize(l1 + l2);
        for (int k = 0; k < l1 + l2; ++k)
            m_scratch[k] = At(i + 1 + k);
        int p = (i + 1) % m_n;
        auto put = [&](int v) {
            m_tour[p] = v;
            m_pos[v] = p;
            if (++p == m_n)
                p = 0;
        };
        for (int k = 0; k < l2; ++k)
            put(m_scratch[l1 + k]);
        for (int k = 0; k < l1; ++k)
            put(m_scratch[k]);
        m_log.push_back({true, i, l1, l2, 0});
    }

    void UndoLast()
    {
        const Move m = m_log.back();
        if (m.swap)
            SwapRuns(m.a, m.c, m.b);
        else
            TwoOpt(m.a, m.c, m.b, m.d);
        m_log.pop_back(); // the undoing move
        m_log.pop_back(); // the move undone
    }

    void UndoTo(size_t mark)
    {
        while (m_log.size() > mark)
            UndoLast();
    }

    // Improves around the queued points until none of them yields a move. With `keepLog` the
    // moves stay in the log so that a kick can be taken back as a whole.
    void Optimise(bool keepLog)
    {
        while (!m_queue.empty()) {
            const int t = m_queue.front();
            m_queue.pop_front();
            m_queued[t] = 0;
            m_touched.clear();
            const size_t mark = m_log.size();
            if (ImproveByChain(t) || ImproveByOrOpt(t)) {
                for (int v : m_touched)
                    Enqueue(v);
                if (!keepLog)
                    m_log.clear();
            } else {
                // Failed tries leave nothing behind in the log.
                UndoTo(mark);
            }
        }
    }

    bool ImproveByChain(int t1)
    {
        for (int side = 0; side < 2; ++side) {
            const int t2 = side == 0 ? Next(t1) : Prev(t1);
            if (IsFixed(t1, t2))
                continue;
            m_added.clear();
            if (Step(t1, t2, D(t1, t2), 1, 0))
                return true;
        }
        return false;
    }

    bool WasAdded(int a, int b) const
    {
        for (const auto& [u, v] : m_added)
            if ((u == a && v == b) || (u == b && v == a))
                return true;
        return false;
    }

    // One step of a Lin-Kernighan chain. The cycle holds the edge (t1, t2) that is to go, and the
    // chain so far has removed `gain` more than it added, counting that edge as removed. A step
    // adds (t2, t3) and removes (t3, t4), which leaves the edge (t1, t4) to close the cycle or to
    // go next. The first closing that beats `toBeat` is taken, after looking deeper for more.
    bool Step(int t1, int t2, long long gain, int level, long long toBeat)
    {
        struct Alternative {
            int t3, t4;
            long long value;
        };
        std::array<Alternative, kMaxBreadth> alts;
        const int breadth = level <= static_cast<int>(kBreadth.size()) ? kBreadth[level - 1] : 1;
        int count = 0;
        const bool forward = Next(t1) == t2;
        const int afterT2 = Succ(t2, forward);
        for (int t3 : m_candidates.Of(t2)) {
            const long long g1 = gain - D(t2, t3);
            if (t3 == t1 || t3 == afterT2)
                continue;
            if (g1 <= 0)
                break; // candidates come nearest first
            const int t4 = Succ(t3, !forward);
            if (IsFixed(t3, t4) || WasAdded(t3, t4))
                continue;
            const Alternative alt{t3, t4, g1 + D(t3, t4)};
            int k = std::min(count, breadth - 1);
            if (count == breadth && alt.value <= alts[k].value)
                continue;
            for (; k > 0 && alts[k - 1].value < alt.value; --k)
                alts[k] = alts[k - 1];
            alts[k] = alt;
            count = std::min(count + 1, breadth);
        }
        for (int i = 0; i < count; ++i) {
            const Alternative& alt = alts[i];
            TwoOpt(t1, t2, alt.t4, alt.t3);
            m_added.emplace_back(t2, alt.t3);
            const long long closed = alt.value - D(alt.t4, t1);
            if (closed > toBeat) {
                if (level < kMaxSearchDepth && Step(t1, alt.t4, alt.value, level + 1, closed))
                    return true;
                m_length -= closed;
                return true;
            }
            if (level < kMaxSearchDepth && Step(t1, alt.t4, alt.value, level + 1, toBeat))
                return true;
            m_added.pop_back();
            UndoLast();
        }
        return false;
    }

    // Moves a run of one to three points starting at s1 between two other neighbours, either way
    // round, when that shortens the cycle.
    bool ImproveByOrOpt(int s1)
    {
        for (int run = 1; run <= kMaxOrRun && m_n >= run + 4; ++run) {
            for (int side = 0; side < 2; ++side) {
                const bool forward = side == 0;
                std::array<int, kMaxOrRun> members{};
                members[0] = s1;
                for (int k = 1; k < run; ++k)
                    members[k] = Succ(members[k - 1], forward);
                const int s2 = members[run - 1];
                const int p = Succ(s1, !forward);
                const int nx = Succ(s2, forward);
                bool inner = false;
                for (int k = 1; k < run; ++k)
                    inner = inner || IsFixed(members[k - 1], members[k]);
                if (inner || IsFixed(p, s1) || IsFixed(s2, nx))
                    continue;
                const long long removed = D(p, s1) + D(s2, nx) - D(p, nx);
                if (removed <= 0)
                    continue;
                auto inRun = [&](int v) { return std::find(members.begin(), members.begin() + run, v) != members.begin() + run; };
                for (int end = 0; end < (run > 1 ? 2 : 1); ++end) {
                    const int e = end == 0 ? s1 : s2;
                    for (int c : m_candidates.Of(e)) {
                        if (D(e, c) >= removed)
                            break;
                        if (inRun(c))
                            continue;
                        for (int way = 0; way < 2; ++way) {
                            // The edge (c0, d0) to open, d0 following c0 the way the run goes.
                            const int c0 = way == 0 ? c : Succ(c, !forward);
                            const int d0 = way == 0 ? Succ(c, forward) : c;
                            if (c0 == p || d0 == p || inRun(c0) || inRun(d0) || IsFixed(c0, d0))
                                continue;
                            const long long base = removed + D(c0, d0);
                            const long long turned = base - D(c0, s2) - D(s1, d0);
                            const long long kept = base - D(c0, s1) - D(s2, d0);
                            if (std::max(turned, kept) <= 0)
                                continue;
                            TwoOpt(p, s1, c0, d0);
                            if (c0 != nx)
                                TwoOpt(p, c0, nx, s2);
                            if (kept > turned)
                                TwoOpt(c0, s2, s1, d0);
                            m_length -= std::max(turned, kept);
                            return true;
                        }
                    }
                }
            }
        }
        return false;
    }

    // Swaps two neighbouring runs of the cycle at random.
    bool Kick()
    {
        const int maxRun = std::max(1, std::min(kMaxKickRun, (m_n - 1) / 2));
        std::uniform_int_distribution<int> position(0, m_n - 1);
        std::uniform_int_distribution<int> length(1, maxRun);
        for (int attempt = 0; attempt < 8; ++attempt) {
            const int i = position(m_random);
            const int l1 = length(m_random);
            const int l2 = length(m_random);
            const int a = At(i), b = At(i + 1), c = At(i + l1), d = At(i + l1 + 1), e = At(i + l1 + l2),
                      f = At(i + l1 + l2 + 1);
            if (IsFixed(a, b) || IsFixed(c, d) || IsFixed(e, f))
                continue;
            m_length += D(a, d) + D(e, b) + D(c, f) - D(a, b) - D(c, d) - D(e, f);
            SwapRuns(i, l1, l2);
            for (int v : {a, b, c, d, e, f})
                Enqueue(v);
            return true;
        }
        return false;
    }

    const std::vector<mcTourKitPoint>& m_points;
    const int m_n;
    const mcTourKitCandidates m_candidates;
    std::mt19937& m_random;
    std::vector<int> m_tour; // the cycle, by position
    std::vector<int> m_pos;  // each point's position in m_tour
    long long m_length = 0;  // of the cycle, the closing edge included
    std::deque<int> m_queue; // points to look at again
    std::vector<char> m_queued;
    std::vector<Move> m_log; // moves since the last kept state
    std::vector<int> m_touched;
    std::vector<std::pair<int, int>> m_added;
    std::vector<int> m_scratch;
};

} // namespace

bool mcTourKitLinKernighan::FindOpenPath(const std::vector<mcTourKitPoint>& points, int kicks, std::mt19937& random,
                                         std::vector<int>& order)
{
    order.clear();
    const int n = static_cast<int>(points.size());
    if (n == 0)
        return false;
    try {
        if (n <= 3) {
            for (int i = 0; i < n; ++i)
                order.push_back(i);
            return true;
        }
        Search search(points, random);
        search.Run(std::max(0, kicks));
        if (!search.Path(order)) {
            order.clear();
            return false;
        }
        return true;
    } catch (const std::bad_alloc&) {
        order.clear();
        return false;
    }
}
