#include "placement/displaylist/drawbuffer_stripes.h"
std::vector<ystripesy_record> ystripesy;
uint64_t ystripesnum = 0;
double ystripesize = 0;
int ystripesbacktosearch = 0;
int drawbufferystripesperc = 10;
double drawbuffersorttolerance = 0;
void quicksort_placed_cells_drawbuffer(uint64_t n, int fs) {  }
void quicksort_drawbuffer_placed_cells_by_y_iterative(uint64_t lo, uint64_t hi, uint64_t capacity) {  }
void quicksort_drawbuffer_placed_cells_by_x_per_ystripe_iterative(uint64_t lo, uint64_t hi, uint64_t capacity) {  }
uint64_t quicksort_partition_drawbuffer_placed_cells_by_y(uint64_t lo, uint64_t hi) { return 0; }
uint64_t quicksort_partition_drawbuffer_placed_cells_by_x_per_ystripe(uint64_t lo, uint64_t hi) { return 0; }
int check_drawbuffer_placed_cells_is_sorted(uint64_t a, uint64_t b) { return 0; }
int check_drawbuffer_placed_cells_is_sorted_MT(uint64_t first, uint64_t last, uint64_t k, int threads) { return 0; }
void quicksort_drawbuffer_placed_cells_by_x_per_ystripe_iterative_MT(uint64_t first, uint64_t last, uint64_t k,
                                                                    int threads) {  }
void mergesort_drawbuffer_placed_cells_by_x_per_ystripe(uint64_t start1, uint64_t end1, uint64_t count1,
                                                        uint64_t start2, uint64_t end2, uint64_t count2) {  }
uint64_t get_nearest_drawable_ystripe(uint64_t lo, uint64_t hi, double y) { return 0; }
uint64_t get_nearest_drawable_in_ystripe(uint64_t stripe, uint64_t lo, uint64_t hi, double x) { return 0; }
int get_components_within_region_using_drawbuffer(std::vector<uint64_t>& list, uint64_t& count, double x, double y,
                                                  double w, double h) { return 0; }
void get_components_within_region_using_componenthash(std::vector<hashref>& components, uint64_t& count, int fs,
                                                      double x, double y, double w, double h) {  }
void dump_drawbuffer_ystripes() {  }
