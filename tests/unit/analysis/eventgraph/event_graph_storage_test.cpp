// The compact records of event graphs: names found again after the index has grown many times
// (including names that differ in one character, as the two events of a signal do), duplicates
// refused, copies of a graph keeping their names and edges apart from the original, and the
// inline lists spilling to the heap and back through copies and moves.
#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "timing/eventgraph/event_graph.h"

namespace {

TEST(EventGraphStorage, NamesFoundAfterGrowthAndDuplicatesRefused) {
  eventgraph_record g;
  const int signalsnum = 5000;
  for (int i = 0; i < signalsnum; ++i) {
    const std::string signal = "top#u" + std::to_string(i) + "#Y#";
    ASSERT_EQ(insert_eventgraph_node(g, signal + "+"), 2 * i);
    ASSERT_EQ(insert_eventgraph_node(g, signal + "-"), 2 * i + 1);
  }
  for (int i = 0; i < signalsnum; ++i) {
    const std::string signal = "top#u" + std::to_string(i) + "#Y#";
    EXPECT_EQ(find_eventgraph_node(g, signal + "+"), 2 * i);
    EXPECT_EQ(find_eventgraph_node(g, signal + "-"), 2 * i + 1);
    EXPECT_EQ(g.nodes[size_t(2 * i)].name, signal + "+");
  }
  EXPECT_EQ(find_eventgraph_node(g, "top#u0#Y#"), -1);
  EXPECT_EQ(find_eventgraph_node(g, ""), -1);
  testing::internal::CaptureStdout();
  EXPECT_EQ(insert_eventgraph_node(g, "top#u7#Y#-"), -1);
  EXPECT_NE(testing::internal::GetCapturedStdout().find("ERROR: Node \"top#u7#Y#-\" already exists."),
            std::string::npos);
  EXPECT_EQ(g.nodes.size(), size_t(2 * signalsnum));
}

TEST(EventGraphStorage, CopiesAreIndependent) {
  eventgraph_record g;
  insert_eventgraph_edge(g, "a+", "b+", 0, 1.0);
  eventgraph_record copy = g;
  insert_eventgraph_edge(copy, "b+", "c+", 1, 2.0);
  insert_eventgraph_edge(g, "b+", "a+", 1, 3.0);
  EXPECT_EQ(find_eventgraph_node(g, "c+"), -1);
  EXPECT_EQ(find_eventgraph_node(copy, "c+"), 2);
  EXPECT_EQ(copy.nodes[1].successoredges.size(), 1u);
  EXPECT_EQ(copy.edges[copy.nodes[1].successoredges[0]].destination, 2u);
  EXPECT_EQ(g.edges[g.nodes[1].successoredges[0]].destination, 0u);
  EXPECT_EQ(std::string(copy.nodes[0].name) + "/" + g.nodes[0].name, "a+/a+");
}

TEST(EventGraphStorage, InlineListsSpillAndCopy) {
  for (size_t n : {0u, 1u, 2u, 3u, 17u}) {
    eventgraph_list<uint32_t, 2> list;
    std::vector<uint32_t> want;
    for (uint32_t i = 0; i < n; ++i) {
      list.push_back(i * 7);
      want.push_back(i * 7);
    }
    EXPECT_TRUE(list == want) << n;
    eventgraph_list<uint32_t, 2> copy = list;
    eventgraph_list<uint32_t, 2> moved = std::move(list);
    EXPECT_TRUE(copy == want) << n;
    EXPECT_TRUE(moved == want) << n;
    EXPECT_TRUE(list.empty()) << n;
    copy.push_back(99);
    EXPECT_TRUE(moved == want) << n;
    moved = copy;
    want.push_back(99);
    EXPECT_TRUE(moved == want) << n;
    moved = eventgraph_list<uint32_t, 2>();
    EXPECT_TRUE(moved.empty()) << n;
  }
}

}  // namespace

// The extraction keeps pointers to gatepins' event lists while it adds more gatepins: the lists
// must stay where they are through every regrowth of the index, and each pin must find its own
// (hashrefs that differ only in bucket or only in slot included).
TEST(EventGraphStorage, GatepinEventListsStayPutAsTheLookupGrows) {
  gatepin_event_lookup lookup;
  EXPECT_EQ(lookup.find(hashref{1, 0}), nullptr);
  std::vector<std::pair<hashref, gatepin_event_list*>> kept;
  const uint32_t pins = 20000;
  for (uint32_t i = 0; i < pins; ++i) {
    const hashref pin{1 + i / 3, int(i % 3)};
    gatepin_event_list& events = lookup[pin];
    EXPECT_TRUE(events.empty());
    events.push_back(2 * i);
    events.push_back(2 * i + 1);
    if (i % 7 == 0) events.push_back(99);  // spilled to the heap
    kept.emplace_back(pin, &events);
  }
  ASSERT_EQ(lookup.size(), size_t(pins));
  for (uint32_t i = 0; i < pins; ++i) {
    ASSERT_EQ(lookup.find(kept[i].first), kept[i].second);
    ASSERT_EQ(&lookup[kept[i].first], kept[i].second);  // found, not made again
    ASSERT_EQ((*kept[i].second)[1], 2 * i + 1);
    ASSERT_EQ(kept[i].second->size(), i % 7 == 0 ? 3u : 2u);
  }
  EXPECT_EQ(lookup.size(), size_t(pins));
  EXPECT_EQ(lookup.find(hashref{1 + pins, 0}), nullptr);
  EXPECT_EQ(lookup.find(hashref{1, 5}), nullptr);
  uint32_t order = 0;
  lookup.for_each([&](hashref pin, const gatepin_event_list& events) {
    EXPECT_EQ(pin, kept[order].first);
    EXPECT_EQ(events[0], 2 * order);
    ++order;
  });
  EXPECT_EQ(order, pins);
}
