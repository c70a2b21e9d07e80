// Boost.Polygon's Voronoi builder (voronoi_builder.hpp, Boost 1.74) with its circle events made
// and ordered by vdCircleEvent.h, which puts off their exact evaluation until it is needed.
// Everything else is the library's code as it stands, so the diagram is the library's.
//
// Boost.Polygon library voronoi_builder.hpp header file

//          Copyright Andrii Sydorchuk 2010-2012.
// Distributed under the Boost Software License, Version 1.0.
//    (See accompanying file LICENSE_1_0.txt or copy at
//          http://www.boost.org/LICENSE_1_0.txt)

// See http://www.boost.org for updates, documentation, and revision history.

#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <map>
#include <new>
#include <queue>
#include <type_traits>
#include <utility>
#include <vector>

#include <boost/polygon/detail/voronoi_ctypes.hpp>
#include <boost/polygon/detail/voronoi_predicates.hpp>
#include <boost/polygon/detail/voronoi_structures.hpp>
#include <boost/polygon/voronoi_geometry_type.hpp>

#include "externallibs/voronoi/vdCircleEvent.h"
#include "externallibs/voronoi/vdNodePool.h"
#include "externallibs/voronoi/vdVoronoiCtypes.h"
#include "util/utLargeAllocator.h"

namespace vdVoronoiBuilderDetail {
using namespace boost::polygon;

// std::push_heap and std::pop_heap as libstdc++ makes them: the same comparisons and moves in
// the same order, so the same heap, ties and all. Only the child a sift descends to is picked by
// arithmetic on the comparison rather than by a branch: in the builder's event queue that pick
// is a coin toss the processor kept guessing wrong at every level. below(a, b): a belongs under b.
// Moves value up from the hole at first[hole] to its place.
template <typename T, typename Below>
void vdHeapSiftUp(T* first, std::ptrdiff_t hole, const T& value, Below below) {
  std::ptrdiff_t parent = (hole - 1) / 2;
  while (hole > 0 && below(first[parent], value)) {
    first[hole] = first[parent];
    hole = parent;
    parent = (hole - 1) / 2;
  }
  first[hole] = value;
}

template <typename T, typename Below>
void vdHeapPush(T* first, std::ptrdiff_t size, Below below) {
  const T value = first[size - 1];
  vdHeapSiftUp(first, size - 1, value, below);
}

// Moves the top to first[size - 1] and makes a heap of the rest.
template <typename T, typename Below>
void vdHeapPop(T* first, std::ptrdiff_t size, Below below) {
  if (size < 2)
    return;
  const std::ptrdiff_t len = size - 1;
  const T value = first[len];
  first[len] = first[0];
  std::ptrdiff_t hole = 0;
  std::ptrdiff_t child = 0;
  while (child < (len - 1) / 2) {
    child = 2 * (child + 1);
    child -= static_cast<std::ptrdiff_t>(below(first[child], first[child - 1]));
    first[hole] = first[child];
    hole = child;
  }
  if ((len & 1) == 0 && child == (len - 2) / 2) {
    child = 2 * (child + 1);
    first[hole] = first[child - 1];
    hole = child - 1;
  }
  vdHeapSiftUp(first, hole, value, below);
}
// GENERAL INFO:
// The sweepline algorithm implementation to compute Voronoi diagram of
// points and non-intersecting segments (excluding endpoints).
// Complexity - O(N*logN), memory usage - O(N), where N is the total number
// of input geometries.
//
// CONTRACT:
// 1) Input geometries should have integral (e.g. int32, int64) coordinate type.
// 2) Input geometries should not intersect except their endpoints.
//
// IMPLEMENTATION DETAILS:
// Each input point creates one input site. Each input segment creates three
// input sites: two for its endpoints and one for the segment itself (this is
// made to simplify output construction). All the site objects are constructed
// and sorted at the algorithm initialization step. Priority queue is used to
// dynamically hold circle events. At each step of the algorithm execution the
// leftmost event is retrieved by comparing the current site event and the
// topmost element from the circle event queue. STL map (red-black tree)
// container was chosen to hold state of the beach line. The keys of the map
// correspond to the neighboring sites that form a bisector and values map to
// the corresponding Voronoi edges in the output data structure.
template <typename T = int,
          typename CTT = vdVoronoiCtypes,
          typename VP = vdDeferredPredicates>
class vdVoronoiBuilder {
 public:
  typedef typename CTT::int_type int_type;
  typedef typename CTT::fpt_type fpt_type;

  vdVoronoiBuilder()
      : circle_events_(node_pool_),
        beach_line_(node_comparer_type(), beach_line_allocator(node_pool_)),
        index_(0) {}

  // Room for the site events of so many points and segments, so that a big input is laid out
  // once instead of copied at each doubling.
  void reserve(std::size_t points, std::size_t segments) {
    site_events_.reserve(site_events_.size() + points + 3 * segments);
  }

  // Each point creates a single site event.
  std::size_t insert_point(const int_type& x, const int_type& y) {
    site_events_.push_back(site_event_type(x, y));
    site_events_.back().initial_index(index_);
    site_events_.back().source_category(SOURCE_CATEGORY_SINGLE_POINT);
    return index_++;
  }

  // Each segment creates three site events that correspond to:
  //   1) the start point of the segment;
  //   2) the end point of the segment;
  //   3) the segment itself defined by its start point.
  std::size_t insert_segment(
      const int_type& x1, const int_type& y1,
      const int_type& x2, const int_type& y2) {
    // Set up start point site.
    point_type p1(x1, y1);
    site_events_.push_back(site_event_type(p1));
    site_events_.back().initial_index(index_);
    site_events_.back().source_category(SOURCE_CATEGORY_SEGMENT_START_POINT);

    // Set up end point site.
    point_type p2(x2, y2);
    site_events_.push_back(site_event_type(p2));
    site_events_.back().initial_index(index_);
    site_events_.back().source_category(SOURCE_CATEGORY_SEGMENT_END_POINT);

    // Set up segment site.
    if (point_comparison_(p1, p2)) {
      site_events_.push_back(site_event_type(p1, p2));
      site_events_.back().source_category(SOURCE_CATEGORY_INITIAL_SEGMENT);
    } else {
      site_events_.push_back(site_event_type(p2, p1));
      site_events_.back().source_category(SOURCE_CATEGORY_REVERSE_SEGMENT);
    }
    site_events_.back().initial_index(index_);
    return index_++;
  }

  // Run sweepline algorithm and fill output data structure.
  template <typename OUTPUT>
  void construct(OUTPUT* output) {
    // Init structures.
    output->_reserve(site_events_.size());
    init_sites_queue();
    init_beach_line(output);

    // The algorithm stops when there are no events to process.
    event_comparison_predicate event_comparison;
    while (!circle_events_.empty() ||
           !(site_event_iterator_ == site_events_.end())) {
      if (circle_events_.empty()) {
        process_site_event(output);
      } else if (site_event_iterator_ == site_events_.end()) {
        process_circle_event(output);
      } else {
        const bool site_first = event_comparison(*site_event_iterator_,
                                                 circle_events_.top().first);
        circle_events_.top_evaluated();
        if (site_first) {
          process_site_event(output);
        } else {
          process_circle_event(output);
        }
      }
      while (!circle_events_.empty() &&
             !circle_events_.top().first.is_active()) {
        circle_events_.pop();
      }
    }
    beach_line_.clear();

    // Finish construction.
    output->_build();
  }

  void clear() {
    index_ = 0;
    site_events_.clear();
  }

 private:
  typedef detail::point_2d<int_type> point_type;
  typedef detail::site_event<int_type> site_event_type;
  // Three sites a segment: tens of megabytes for a big input, on huge pages.
  typedef utLargeVector<site_event_type> site_events_type;
  typedef typename site_events_type::const_iterator site_event_iterator_type;
  typedef vdCircleEvent circle_event_type;
  typedef typename VP::template point_comparison_predicate<point_type>
    point_comparison_predicate;
  typedef vdDeferredEventComparison event_comparison_predicate;
  typedef typename VP::template circle_formation_predicate<
      site_event_type, circle_event_type,
      typename VP::template circle_existence_predicate<site_event_type>,
      typename VP::template deferred_circle_formation_functor<
          site_event_type, circle_event_type> >
    circle_formation_predicate_type;
  typedef void edge_type;
  typedef detail::beach_line_node_key<site_event_type> key_type;
  typedef detail::beach_line_node_data<edge_type, circle_event_type>
    value_type;
  typedef typename VP::template node_comparison_predicate<key_type>
    node_comparer_type;
  typedef vdNodePool::Allocator<std::pair<const key_type, value_type> >
    beach_line_allocator;
  typedef std::map< key_type, value_type, node_comparer_type,
                    beach_line_allocator > beach_line_type;
  typedef typename beach_line_type::iterator beach_line_iterator;
  typedef std::pair<circle_event_type, beach_line_iterator> event_type;
  // The library's ordered_queue: the same heap (std::priority_queue's, as vdHeapPush and
  // vdHeapPop make it, with the same comparison), so events that tie keep the library's order,
  // and every exact evaluation happens at the comparison that made it there. The events sit on
  // the node pool, where they stay put, and the heap holds each one's address with a copy of
  // what the order looks at (lower_x and y, or the bounds of a pending lower_x), so sifting
  // reads the heap's own array instead of an event per comparison; the copy is read again after
  // each exact evaluation.
  class circle_event_queue_type {
   public:
    explicit circle_event_queue_type(vdNodePool& pool) : pool_(pool) {}
    bool empty() const { return c_.empty(); }
    const event_type& top() const { return *c_.front().event(); }
    void pop() {
      // The next top is one of the two below this one; the builder reads its event (whether it
      // is still active) straight after, so that is asked for while the heap is sifted.
      if (c_.size() > 2) {
        __builtin_prefetch(c_[1].event());
        __builtin_prefetch(c_[2].event());
      } else if (c_.size() == 2) {
        __builtin_prefetch(c_[1].event());
      }
      vdHeapPop(c_.data(), static_cast<std::ptrdiff_t>(c_.size()), comparison());
      event_type* e = c_.back().event();
      c_.pop_back();
      pool_.Release(e, sizeof(event_type));
    }
    event_type& push(const circle_event_type& c, beach_line_iterator node) {
      event_type* e = new (pool_.Allocate(sizeof(event_type))) event_type(c, node);
      c_.push_back(entry(e));
      vdHeapPush(c_.data(), static_cast<std::ptrdiff_t>(c_.size()), comparison());
      return *e;
    }
    // The top event was evaluated exactly outside the queue (against a site): its copy follows.
    void top_evaluated() { c_.front().load(); }

   private:
    // Left on the pool as they are when the builder goes.
    static_assert(std::is_trivially_destructible<event_type>::value,
                  "circle events need no destruction");
    typedef vdCircleEventKey<event_type> entry;
    static bool before(const entry& lhs, const entry& rhs) { return entry::Before(lhs, rhs); }
    struct comparison {
      bool operator()(const entry& e1, const entry& e2) const {
        return before(e2, e1);
      }
    };
    vdNodePool& pool_;
    utLargeVector<entry> c_;
  };
  typedef std::pair<point_type, beach_line_iterator> end_point_type;

  // What the order of two sites looks at, beside the site's place: std::sort moves these small
  // records instead of the sites, and decides most comparisons from them alone. The comparison
  // is the library's, branch for branch (a point counts as vertical, as is_vertical makes it),
  // so std::sort sees the same answers and leaves the sites in the same order, ties included.
  struct site_order_key {
    int_type x0;
    int_type y0;
    std::uint32_t index;
    bool segment;
    bool vertical;
  };
  struct site_order_comparison {
    const site_event_type* sites;
    bool operator()(const site_order_key& lhs, const site_order_key& rhs) const {
      if (lhs.x0 != rhs.x0)
        return lhs.x0 < rhs.x0;
      if (!lhs.segment) {
        if (!rhs.segment)
          return lhs.y0 < rhs.y0;
        if (rhs.vertical)
          return lhs.y0 <= rhs.y0;
        return true;
      }
      if (rhs.vertical) {
        if (lhs.vertical)
          return lhs.y0 < rhs.y0;
        return false;
      }
      if (lhs.vertical)
        return true;
      if (lhs.y0 != rhs.y0)
        return lhs.y0 < rhs.y0;
      // Two slanted segments from one point: their turn, as the library works it out.
      return event_comparison_predicate()(sites[lhs.index], sites[rhs.index]);
    }
  };

  // Sorts the sites as std::sort with the library's comparison does.
  void sort_sites() {
    const std::size_t n = site_events_.size();
    if (n > 0xffffffffu) {
      std::sort(site_events_.begin(), site_events_.end(), event_comparison_predicate());
      return;
    }
    utLargeVector<site_order_key> keys(n);
    for (std::size_t i = 0; i < n; ++i) {
      const site_event_type& site = site_events_[i];
      keys[i] = {site.x0(), site.y0(), static_cast<std::uint32_t>(i), site.is_segment(),
                 VP::is_vertical(site)};
    }
    std::sort(keys.begin(), keys.end(), site_order_comparison{site_events_.data()});
    site_events_type sorted;
    sorted.reserve(n);
    for (const site_order_key& key : keys)
      sorted.push_back(site_events_[key.index]);
    site_events_.swap(sorted);
  }

  void init_sites_queue() {
    // Sort site events.
    sort_sites();

    // Remove duplicates.
    site_events_.erase(std::unique(
        site_events_.begin(), site_events_.end()), site_events_.end());

    // Index sites.
    for (std::size_t cur = 0; cur < site_events_.size(); ++cur) {
      site_events_[cur].sorted_index(cur);
    }

    // Init site iterator.
    site_event_iterator_ = site_events_.begin();
  }

  template <typename OUTPUT>
  void init_beach_line(OUTPUT* output) {
    if (site_events_.empty())
      return;
    if (site_events_.size() == 1) {
      // Handle single site event case.
      output->_process_single_site(site_events_[0]);
      ++site_event_iterator_;
    } else {
      int skip = 0;

      while (site_event_iterator_ != site_events_.end() &&
             VP::is_vertical(site_event_iterator_->point0(),
                             site_events_.begin()->point0()) &&
             VP::is_vertical(*site_event_iterator_)) {
        ++site_event_iterator_;
        ++skip;
      }

      if (skip == 1) {
        // Init beach line with the first two sites.
        init_beach_line_default(output);
      } else {
        // Init beach line with collinear vertical sites.
        init_beach_line_collinear_sites(output);
      }
    }
  }

  // Init beach line with the two first sites.
  // The first site is always a point.
  template <typename OUTPUT>
  void init_beach_line_default(OUTPUT* output) {
    // Get the first and the second site event.
    site_event_iterator_type it_first = site_events_.begin();
    site_event_iterator_type it_second = site_events_.begin();
    ++it_second;
    insert_new_arc(
        *it_first, *it_first, *it_second, beach_line_.end(), output);
    // The second site was already processed. Move the iterator.
    ++site_event_iterator_;
  }

  // Init beach line with collinear sites.
  template <typename OUTPUT>
  void init_beach_line_collinear_sites(OUTPUT* output) {
    site_event_iterator_type it_first = site_events_.begin();
    site_event_iterator_type it_second = site_events_.begin();
    ++it_second;
    while (it_second != site_event_iterator_) {
      // Create a new beach line node.
      key_type new_node(*it_first, *it_second);

      // Update the output.
      edge_type* edge = output->_insert_new_edge(*it_first, *it_second).first;

      // Insert a new bisector into the beach line.
      beach_line_.insert(beach_line_.end(),
          std::pair<key_type, value_type>(new_node, value_type(edge)));

      // Update iterators.
      ++it_first;
      ++it_second;
    }
  }

  void deactivate_circle_event(value_type* value) {
    if (value->circle_event()) {
      value->circle_event()->deactivate();
      value->circle_event(NULL);
    }
  }

  template <typename OUTPUT>
  void process_site_event(OUTPUT* output) {
    // Get next site event to process.
    site_event_type site_event = *site_event_iterator_;

    // Move site iterator.
    site_event_iterator_type last = site_event_iterator_ + 1;

    // If a new site is an end point of some segment,
    // remove temporary nodes from the beach line data structure.
    if (!site_event.is_segment()) {
      while (!end_points_.empty() &&
             end_points_.top().first == site_event.point0()) {
        beach_line_iterator b_it = end_points_.top().second;
        end_points_.pop();
        beach_line_.erase(b_it);
      }
    } else {
      while (last != site_events_.end() &&
             last->is_segment() && last->point0() == site_event.point0())
        ++last;
    }

    // Find the node in the binary search tree with left arc
    // lying above the new site point.
    key_type new_key(*site_event_iterator_);
    beach_line_iterator right_it = beach_line_.lower_bound(new_key);

    for (; site_event_iterator_ != last; ++site_event_iterator_) {
      site_event = *site_event_iterator_;
      beach_line_iterator left_it = right_it;

      // Do further processing depending on the above node position.
      // For any two neighboring nodes the second site of the first node
      // is the same as the first site of the second node.
      if (right_it == beach_line_.end()) {
        // The above arc corresponds to the second arc of the last node.
        // Move the iterator to the last node.
        --left_it;

        // Get the second site of the last node
        const site_event_type& site_arc = left_it->first.right_site();

        // Insert new nodes into the beach line. Update the output.
        right_it = insert_new_arc(
            site_arc, site_arc, site_event, right_it, output);

        // Add a candidate circle to the circle event queue.
        // There could be only one new circle event formed by
        // a new bisector and the one on the left.
        activate_circle_event(left_it->first.left_site(),
                              left_it->first.right_site(),
                              site_event, right_it);
      } else if (right_it == beach_line_.begin()) {
        // The above arc corresponds to the first site of the first node.
        const site_event_type& site_arc = right_it->first.left_site();

        // Insert new nodes into the beach line. Update the output.
        left_it = insert_new_arc(
            site_arc, site_arc, site_event, right_it, output);

        // If the site event is a segment, update its direction.
        if (site_event.is_segment()) {
          site_event.inverse();
        }

        // Add a candidate circle to the circle event queue.
        // There could be only one new circle event formed by
        // a new bisector and the one on the right.
        activate_circle_event(site_event, right_it->first.left_site(),
            right_it->first.right_site(), right_it);
        right_it = left_it;
      } else {
        // The above arc corresponds neither to the first,
        // nor to the last site in the beach line.
        const site_event_type& site_arc2 = right_it->first.left_site();
        const site_event_type& site3 = right_it->first.right_site();

        // Remove the candidate circle from the event queue.
        deactivate_circle_event(&right_it->second);
        --left_it;
        const site_event_type& site_arc1 = left_it->first.right_site();
        const site_event_type& site1 = left_it->first.left_site();

        // Insert new nodes into the beach line. Update the output.
        beach_line_iterator new_node_it =
            insert_new_arc(site_arc1, site_arc2, site_event, right_it, output);

        // Add candidate circles to the circle event queue.
        // There could be up to two circle events formed by
        // a new bisector and the one on the left or right.
        activate_circle_event(site1, site_arc1, site_event, new_node_it);

        // If the site event is a segment, update its direction.
        if (site_event.is_segment()) {
          site_event.inverse();
        }
        activate_circle_event(site_event, site_arc2, site3, right_it);
        right_it = new_node_it;
      }
    }
  }

  // In general case circle event is made of the three consecutive sites
  // that form two bisectors in the beach line data structure.
  // Let circle event sites be A, B, C, two bisectors that define
  // circle event are (A, B), (B, C). During circle event processing
  // we remove (A, B), (B, C) and insert (A, C). As beach line comparison
  // works correctly only if one of the nodes is a new one we remove
  // (B, C) bisector and change (A, B) bisector to the (A, C). That's
  // why we use const_cast there and take all the responsibility that
  // map data structure keeps correct ordering.
  template <typename OUTPUT>
  void process_circle_event(OUTPUT* output) {
    // Get the topmost circle event.
    const event_type& e = circle_events_.top();
    const circle_event_type& circle_event = e.first;
    circle_event.Resolve();
    beach_line_iterator it_first = e.second;
    beach_line_iterator it_last = it_first;

    // Get the C site.
    site_event_type site3 = it_first->first.right_site();

    // Get the half-edge corresponding to the second bisector - (B, C).
    edge_type* bisector2 = it_first->second.edge();

    // Get the half-edge corresponding to the first bisector - (A, B).
    --it_first;
    edge_type* bisector1 = it_first->second.edge();

    // Get the A site.
    site_event_type site1 = it_first->first.left_site();

    if (!site1.is_segment() && site3.is_segment() &&
        site3.point1() == site1.point0()) {
      site3.inverse();
    }

    // Change the (A, B) bisector node to the (A, C) bisector node.
    const_cast<key_type&>(it_first->first).right_site(site3);

    // Insert the new bisector into the beach line.
    it_first->second.edge(output->_insert_new_edge(
        site1, site3, circle_event, bisector1, bisector2).first);

    // Remove the (B, C) bisector node from the beach line.
    beach_line_.erase(it_last);
    it_last = it_first;

    // Pop the topmost circle event from the event queue.
    circle_events_.pop();

    // Check new triplets formed by the neighboring arcs
    // to the left for potential circle events.
    if (it_first != beach_line_.begin()) {
      deactivate_circle_event(&it_first->second);
      --it_first;
      const site_event_type& site_l1 = it_first->first.left_site();
      activate_circle_event(site_l1, site1, site3, it_last);
    }

    // Check the new triplet formed by the neighboring arcs
    // to the right for potential circle events.
    ++it_last;
    if (it_last != beach_line_.end()) {
      deactivate_circle_event(&it_last->second);
      const site_event_type& site_r1 = it_last->first.right_site();
      activate_circle_event(site1, site3, site_r1, it_last);
    }
  }

  // Insert new nodes into the beach line. Update the output.
  template <typename OUTPUT>
  beach_line_iterator insert_new_arc(
      const site_event_type& site_arc1, const site_event_type &site_arc2,
      const site_event_type& site_event, beach_line_iterator position,
      OUTPUT* output) {
    // Create two new bisectors with opposite directions.
    key_type new_left_node(site_arc1, site_event);
    key_type new_right_node(site_event, site_arc2);

    // Set correct orientation for the first site of the second node.
    if (site_event.is_segment()) {
      new_right_node.left_site().inverse();
    }

    // Update the output.
    std::pair<edge_type*, edge_type*> edges =
        output->_insert_new_edge(site_arc2, site_event);
    position = beach_line_.insert(position,
        typename beach_line_type::value_type(
            new_right_node, value_type(edges.second)));

    if (site_event.is_segment()) {
      // Update the beach line with temporary bisector, that will
      // disappear after processing site event corresponding to the
      // second endpoint of the segment site.
      key_type new_node(site_event, site_event);
      new_node.right_site().inverse();
      position = beach_line_.insert(position,
          typename beach_line_type::value_type(new_node, value_type(NULL)));

      // Update the data structure that holds temporary bisectors.
      end_points_.push(std::make_pair(site_event.point1(), position));
    }

    position = beach_line_.insert(position,
        typename beach_line_type::value_type(
            new_left_node, value_type(edges.first)));

    return position;
  }

  // Add a new circle event to the event queue.
  // bisector_node corresponds to the (site2, site3) bisector.
  void activate_circle_event(const site_event_type& site1,
                             const site_event_type& site2,
                             const site_event_type& site3,
                             beach_line_iterator bisector_node) {
    circle_event_type c_event;
    // Check if the three input sites create a circle event.
    if (circle_formation_predicate_(site1, site2, site3, c_event)) {
      // Add the new circle event to the circle events queue.
      // Update bisector's circle event iterator to point to the
      // new circle event in the circle event queue.
      event_type& e = circle_events_.push(c_event, bisector_node);
      bisector_node->second.circle_event(&e.first);
    }
  }

 private:
  point_comparison_predicate point_comparison_;
  struct end_point_comparison {
    bool operator() (const end_point_type& end1,
                     const end_point_type& end2) const {
      return point_comparison(end2.first, end1.first);
    }
    point_comparison_predicate point_comparison;
  };

  site_events_type site_events_;
  site_event_iterator_type site_event_iterator_;
  std::priority_queue< end_point_type, std::vector<end_point_type>,
                       end_point_comparison > end_points_;
  // The beach line's and the circle events' nodes; made before them, gone after them.
  vdNodePool node_pool_;
  circle_event_queue_type circle_events_;
  beach_line_type beach_line_;
  circle_formation_predicate_type circle_formation_predicate_;
  std::size_t index_;

  // Disallow copy constructor and operator=
  vdVoronoiBuilder(const vdVoronoiBuilder&);
  void operator=(const vdVoronoiBuilder&);
};

}  // namespace vdVoronoiBuilderDetail

// The builder with its circle events evaluated exactly only where needed (vdCircleEvent.h).
using vdVoronoiBuilderDetail::vdVoronoiBuilder;
