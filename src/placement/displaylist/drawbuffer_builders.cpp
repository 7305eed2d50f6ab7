#include "placement/displaylist/drawbuffer_builders.h"
#include "placement/displaylist/drawbuffer.h"
void rebuild_drawbuffer(int) {}
void rebuild_drawbuffer_3D(int) {}
drawbuffer_layout drawbuffer_layout_2D(int fs) { return {}; }
drawbuffer_layout drawbuffer_layout_3D(int tier) { return {}; }
void create_floorplan_drawbuffer(int fs) {  }
void append_placed_cells_to_drawbuffer(int fs) {  }
void append_placed_cell_flylines_to_drawbuffer(int fs) {  }
void append_level0_group_BBs_to_drawbuffer(int fs) {  }
void append_moduleports_to_drawbuffer(int fs) {  }
void append_moduleport_flylines_to_drawbuffer(int fs) {  }
void append_plblockages_to_drawbuffer(int fs) {  }
void append_mlcluster_BBs_to_drawbuffer(int fs) {  }
void append_netbins_to_drawbuffer(int fs) {  }
void append_placement_fillers_to_drawbuffer(int fs) {  }
void append_placement_density_bins_to_drawbuffer(int fs) {  }
void create_floorplan_drawbuffer_3D(int I) {  }
void append_placed_cells_to_drawbuffer_3D(int tier) {  }
void append_placed_cell_flylines_to_drawbuffer_3D(int I, int tier) {  }
void append_vias_to_drawbuffer_3D(int I) {  }
void append_moduleports_to_drawbuffer_3D(int I) {  }
void append_moduleport_flylines_to_drawbuffer_3D(int I, int tier) {  }
void append_plblockages_to_drawbuffer_3D(int fs) {  }
void append_mlcluster_BBs_to_drawbuffer_3D(int tier) {  }
uint64_t compute_cutsize(int I) { return 0; }
void refresh_floorplan_drawbuffer(int fs) {  }
void refresh_moduleports_drawbuffer(int fs) {  }
void refresh_plblockages_drawbuffer(int fs) {  }
