#include "placement/quadratic/b2b_edges.h"

#include <algorithm>
#include <string>
#include <vector>

#include "netlist/ccnets/cc_model.h"
#include "netlist/tables/design_tables.h"
#include "placement/quadratic/b2b_walk.h"
#include "shell/messages.h"

int uniquifyclusterccs = 1;

using b2b_internal::expected_edges;

namespace {

// One end of an edge: a component (bucket, slot, flag 0) or the port (index, 0, flag -1).
struct End {
  uint64_t ref = 0;
  int slot = 0;
  int portflag = 0;
};

// The positions of a net's list: what stands at each, and whether it takes part in edges.
struct NetPositions {
  End source;
  std::vector<End> at;
  std::vector<char> member;
};

const hashref_list* component_cc_list(uint64_t bucket, int slot, int step) {
  const auto& t = cccomponenthash[step];
  if (!t || bucket >= t->bucketcount() || slot < 0 || slot >= t->depth(bucket)) return nullptr;
  const hashref_list& l = (*t)[hashref{bucket, slot}].cc;
  return l.empty() ? nullptr : &l;
}

const std::vector<ccport_entry>* port_cc_list(uint64_t port, int step) {
  const auto& t = moduleportscc[step];
  if (!t || port >= t->size() || (*t)[port].cc.empty()) return nullptr;
  return &(*t)[port].cc;
}

std::string component_name(uint64_t bucket, int slot, int step) {
  return design[step].components.name(hashref{bucket, slot});
}

std::string port_name(uint64_t port, int step) {
  const auto& ports = moduleports_of_record(step);
  return port < ports.size() ? ports[port].name : std::string();
}

// The first `count` positions of a component's list; a flag of 1 leaves a position out.
NetPositions component_positions(uint64_t bucket, int slot, const hashref_list& list, uint64_t count,
                                 const int* flags, uint64_t flagcount) {
  NetPositions net;
  net.source = End{bucket, slot, 0};
  const size_t n = std::min<size_t>(list.size(), size_t(count));
  for (size_t i = 0; i < n; ++i) {
    net.at.push_back(End{list[i].bucket, list[i].slot, 0});
    net.member.push_back(!(flags && i < flagcount && flags[i] == 1));
  }
  return net;
}

// Every entry of a port's list; module gatepin entries keep their positions but are no pins.
NetPositions port_positions(uint64_t port, const std::vector<ccport_entry>& list, const int* flags,
                            uint64_t flagcount) {
  NetPositions net;
  net.source = End{port, 0, -1};
  for (size_t i = 0; i < list.size(); ++i) {
    net.at.push_back(End{list[i].ref.bucket, list[i].ref.slot, 0});
    const bool ignored = flags && i < flagcount && flags[i] == 1;
    net.member.push_back(list[i].type == CC_ENTRY_COMPONENT && !ignored);
  }
  return net;
}

bool flagged(int64_t index, const int* flags, uint64_t flagcount) {
  return index >= 0 && flags && uint64_t(index) < flagcount && flags[index] == 1;
}

void skip_io_net() { print_plain("DEBUG: skipping as is a Top-Level I/O\n"); }

// The walk over a net's positions, each edge handed on as its two ends.
template <class Emit>
uint64_t walk(const NetPositions& net, int64_t m, int64_t M, bool flaggedmaxok, Emit&& emit) {
  auto at = [&](int64_t k) -> const End& { return k == -1 ? net.source : net.at[size_t(k)]; };
  return b2b_internal::b2b_walk(
      int64_t(net.at.size()), [&](int64_t k) { return net.member[size_t(k)] != 0; }, m, M, flaggedmaxok,
      [&](int64_t a, int64_t b) { emit(at(a), at(b)); });
}

uint64_t component_walk(int64_t m, int64_t M, const NetPositions& net, bool flaggedmaxok, int direction,
                        uint64_t size, uint64_t* counter, uint64_t* rows, uint64_t* columns, double* values, int step,
                        B2B_component_edge_callback callback) {
  return walk(net, m, M, flaggedmaxok, [&](const End& a, const End& b) {
    if (callback) callback(a.ref, a.slot, b.ref, b.slot, direction, size, counter, rows, columns, values, step);
  });
}

uint64_t port_walk(int64_t m, int64_t M, const NetPositions& net, bool flaggedmaxok, int direction, uint64_t size,
                   uint64_t* counter, uint64_t* rows, uint64_t* columns, double* values, int step,
                   B2B_moduleport_edge_callback callback) {
  return walk(net, m, M, flaggedmaxok, [&](const End& a, const End& b) {
    if (callback)
      callback(a.ref, a.slot, b.ref, b.slot, a.portflag, b.portflag, direction, size, counter, rows, columns, values,
               step);
  });
}

}  // namespace

uint64_t enumerate_B2B_clique_edges_cccomponenthash(uint64_t bucket, int slot, int64_t minindex, int64_t maxindex,
                                                    int ionet, uint64_t ccsize, int direction, uint64_t* counter,
                                                    uint64_t* rows, uint64_t* columns, double* values, int step,
                                                    B2B_component_edge_callback callback) {
  const hashref_list* list = component_cc_list(bucket, slot, step);
  if (!list) {
    print_warning("WARNING: Component %s has No Connected Components stored!\n",
                  component_name(bucket, slot, step).c_str());
    return 0;
  }
  if (ionet == 1) {
    skip_io_net();
    return 0;
  }
  if (ccsize == 0) return 0;
  const NetPositions net = component_positions(bucket, slot, *list, ccsize - 1, nullptr, 0);
  const uint64_t count = component_walk(minindex, maxindex, net, false, direction, ccsize, counter, rows, columns,
                                        values, step, callback);
  if (count != expected_edges(ccsize))
    print_error("ERROR:  Inconsistent B2B Number of Edges for Component: ccsize = %lu, count = %lu, B2B edges count = "
                "%lu\n",
                (unsigned long)ccsize, (unsigned long)count, (unsigned long)expected_edges(ccsize));
  return count;
}

uint64_t enumerate_B2B_clique_edges_moduleportscc(uint64_t port, int64_t minindex, int64_t maxindex, uint64_t ccsize,
                                                  int direction, uint64_t* counter, uint64_t* rows, uint64_t* columns,
                                                  double* values, int step, B2B_moduleport_edge_callback callback) {
  const std::vector<ccport_entry>* list = port_cc_list(port, step);
  if (!list) {
    print_warning("WARNING: Module Port %s has No Connected Components stored!\n", port_name(port, step).c_str());
    return 0;
  }
  if (ccsize == 0) return 0;
  const NetPositions net = port_positions(port, *list, nullptr, 0);
  const uint64_t count =
      port_walk(minindex, maxindex, net, false, direction, ccsize, counter, rows, columns, values, step, callback);
  if (count != expected_edges(ccsize))
    print_error("ERROR: Inconsistent B2B Number of Edges for Top-Level I/O: ccsize = %lu, count = %lu, B2B edges "
                "count = %lu\n",
                (unsigned long)ccsize, (unsigned long)count, (unsigned long)expected_edges(ccsize));
  return count;
}

uint64_t walk_B2B_clique_edges_ignoreclustered_cccomponenthash(uint64_t bucket, int slot, int64_t minindex,
                                                               int64_t maxindex, int ionet, uint64_t effsize,
                                                               const int* flags, uint64_t flagcount, int direction,
                                                               int step, const B2B_position_edge& emit) {
  const hashref_list* list = component_cc_list(bucket, slot, step);
  if (!list) {
    print_warning("WARNING: Component %s has No Connected Components stored!\n",
                  component_name(bucket, slot, step).c_str());
    return 0;
  }
  if (effsize == 0) return 0;
  if (minindex != -1 && flagged(minindex, flags, flagcount)) {
    print_error("ERROR: minindex of Component %s is set as ignored! Cannot Enumerate B2B clique edges!\n",
                component_name(bucket, slot, step).c_str());
    return 0;
  }
  if (ionet == 1) {
    skip_io_net();
    return 0;
  }
  const uint64_t size = uniquifyclusterccs == 1 ? effsize : flagcount + 1;
  const int64_t n = int64_t(std::min<uint64_t>(list->size(), flagcount));
  const uint64_t count = b2b_internal::b2b_walk(
      n, [&](int64_t k) { return !flagged(k, flags, flagcount); }, minindex, maxindex, true,
      [&](int64_t a, int64_t b) {
        if (emit) emit(a, b, direction, size);
      });
  if (count != expected_edges(effsize))
    print_error("ERROR:  Inconsistent B2B Number of Edges for Component: ccsize = %lu, effectiveccsize = %lu, count = "
                "%lu, B2B edges count = %lu\n",
                (unsigned long)(flagcount + 1), (unsigned long)effsize, (unsigned long)count,
                (unsigned long)expected_edges(effsize));
  return count;
}

uint64_t walk_B2B_clique_edges_ignoreclustered_moduleportscc(uint64_t port, int64_t minindex, int64_t maxindex,
                                                             uint64_t effsize, const int* flags, uint64_t flagcount,
                                                             int direction, int step, const B2B_position_edge& emit) {
  const std::vector<ccport_entry>* list = port_cc_list(port, step);
  if (!list) {
    print_warning("WARNING: Module Port %s has No Connected Components stored!\n", port_name(port, step).c_str());
    return 0;
  }
  if (effsize == 0) return 0;
  if (minindex != -1 && flagged(minindex, flags, flagcount)) {
    print_error("ERROR: minindex of Module Port %s is set as ignored! Cannot Enumerate B2B clique edges!\n",
                port_name(port, step).c_str());
    return 0;
  }
  const uint64_t size = uniquifyclusterccs == 1 ? effsize : flagcount + 1;
  const uint64_t count = b2b_internal::b2b_walk(
      int64_t(list->size()),
      [&](int64_t k) { return (*list)[size_t(k)].type == CC_ENTRY_COMPONENT && !flagged(k, flags, flagcount); },
      minindex, maxindex, true, [&](int64_t a, int64_t b) {
        if (emit) emit(a, b, direction, size);
      });
  if (count != expected_edges(effsize))
    print_error("ERROR: Inconsistent B2B Number of Edges for Top-Level I/O: ccsize = %lu, effectiveccsize = %lu, "
                "count = %lu, B2B edges count = %lu\n",
                (unsigned long)(flagcount + 1), (unsigned long)effsize, (unsigned long)count,
                (unsigned long)expected_edges(effsize));
  return count;
}

uint64_t enumerate_B2B_clique_edges_ignoreclustered_cccomponenthash(uint64_t bucket, int slot, int64_t minindex,
                                                                    int64_t maxindex, int ionet, uint64_t effsize,
                                                                    const int* flags, uint64_t flagcount,
                                                                    int direction, uint64_t* counter, uint64_t* rows,
                                                                    uint64_t* columns, double* values, int step,
                                                                    B2B_component_edge_callback callback) {
  const hashref_list* list = component_cc_list(bucket, slot, step);
  B2B_position_edge emit;
  if (callback && list)
    emit = [&](int64_t a, int64_t b, int d, uint64_t size) {
      const hashref ea = a < 0 ? hashref{bucket, slot} : (*list)[size_t(a)];
      const hashref eb = b < 0 ? hashref{bucket, slot} : (*list)[size_t(b)];
      callback(ea.bucket, ea.slot, eb.bucket, eb.slot, d, size, counter, rows, columns, values, step);
    };
  return walk_B2B_clique_edges_ignoreclustered_cccomponenthash(bucket, slot, minindex, maxindex, ionet, effsize,
                                                                flags, flagcount, direction, step, emit);
}

uint64_t enumerate_B2B_clique_edges_ignoreclustered_moduleportscc(uint64_t port, int64_t minindex, int64_t maxindex,
                                                                  uint64_t effsize, const int* flags,
                                                                  uint64_t flagcount, int direction,
                                                                  uint64_t* counter, uint64_t* rows,
                                                                  uint64_t* columns, double* values, int step,
                                                                  B2B_moduleport_edge_callback callback) {
  const std::vector<ccport_entry>* list = port_cc_list(port, step);
  B2B_position_edge emit;
  if (callback && list)
    emit = [&](int64_t a, int64_t b, int d, uint64_t size) {
      const End ea = a < 0 ? End{port, 0, -1} : End{(*list)[size_t(a)].ref.bucket, (*list)[size_t(a)].ref.slot, 0};
      const End eb = b < 0 ? End{port, 0, -1} : End{(*list)[size_t(b)].ref.bucket, (*list)[size_t(b)].ref.slot, 0};
      callback(ea.ref, ea.slot, eb.ref, eb.slot, ea.portflag, eb.portflag, d, size, counter, rows, columns, values,
               step);
    };
  return walk_B2B_clique_edges_ignoreclustered_moduleportscc(port, minindex, maxindex, effsize, flags, flagcount,
                                                              direction, step, emit);
}

namespace {
void direction_line(int direction) {
  if (direction == 0) print_plain("DEBUG: * x-coordinate:\n");
  if (direction == 1) print_plain("DEBUG: * y-coordinate\n");
}
}  // namespace

void B2B_components_edge_dump(uint64_t abucket, int aslot, uint64_t bbucket, int bslot, int direction, uint64_t,
                              uint64_t*, uint64_t*, uint64_t*, double*, int step) {
  direction_line(direction);
  print_plain("DEBUG: * B2B edge %s -> %s\n", component_name(abucket, aslot, step).c_str(),
              component_name(bbucket, bslot, step).c_str());
}

void B2B_moduleports_edge_dump(uint64_t a, int aslot, uint64_t b, int bslot, int aportflag, int bportflag,
                               int direction, uint64_t, uint64_t*, uint64_t*, uint64_t*, double*, int step) {
  direction_line(direction);
  const std::string first = aportflag == -1 ? port_name(a, step) : component_name(a, aslot, step);
  const std::string second = bportflag == -1 ? port_name(b, step) : component_name(b, bslot, step);
  print_plain("DEBUG: * B2B edge %s -> %s\n", first.c_str(), second.c_str());
}
