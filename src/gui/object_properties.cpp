#include "gui/object_properties.h"

#include <tcl.h>

#include <cstdio>
#include <memory>
#include <mutex>

#include "gui/highlights.h"
#include "gui/layout_painter.h"
#include "gui/main_window.h"
#include "netlist/design/blockages.h"
#include "netlist/design/design_state.h"
#include "netlist/tables/design_tables.h"
#include "netlist/tables/library_tables.h"
#include "netlist/tables/module_hierarchy.h"
#include "placement/legalise/legality_check.h"
#include "shell/console_jobs.h"
#include "shell/evaluation.h"
#include "shell/messages.h"
#include "shell/shell_state.h"
#include "timing/library/timing_library.h"

GtkWidget* objectpropertieswindow_timingtabdrawingarea = nullptr;

namespace {

using Words = std::vector<std::string>;

// Each command goes to the interpreter as a list of words: a name is one word whatever it
// holds, so brackets, braces, dollars and spaces never reach the parser.
void evaluate(std::vector<Words> commands) {
  run_on_console_thread([commands = std::move(commands)] {
    if (!tclinterp) return;
    for (const Words& words : commands) {
      Tcl_Obj* list = Tcl_NewListObj(0, nullptr);
      for (const std::string& w : words) Tcl_ListObjAppendElement(nullptr, list, Tcl_NewStringObj(w.data(), int(w.size())));
      tclwrapeval(tclinterp, list);
    }
    fflush(stdout);
  });
}

const ComponentRec* find_component(const std::string& name, hashref& ref) {
  const int fs = currentflowstep;
  if (!design[fs].components.find(name, ref)) return nullptr;
  return &design[fs].components[ref];
}

std::string entry_name(uint64_t index) {
  std::lock_guard<std::mutex> hold(g__drawbuffermutex_lock);
  return drawbuffer && index < drawbuffer->size() ? (*drawbuffer)[index].name : std::string();
}

bool is_fixed(hashref c) {
  for (const plfixedcomponents_record& f : plfixedcomponents[currentflowstep])
    if (f.component == c) return true;
  return false;
}

// The library pins of a component's cell with direction `direction`, by name.
std::vector<std::string> output_pins(const std::string& component, bool& found) {
  std::vector<std::string> pins;
  hashref ref;
  const ComponentRec* c = find_component(component, ref);
  found = c != nullptr;
  if (!c) {
    print_error("ERROR: Specified Component %s, does not exist!\n", component.c_str());
    return pins;
  }
  if (c->libcell.none()) return pins;
  for (const libpin_record& p : library.libhash[c->libcell].pins)
    if (p.direction == LIBPIN_OUTPUT) pins.push_back(p.name);
  return pins;
}

struct button_data {
  enum kind_t { report_text, command, status, highlight } kind;
  std::string value;
  property_button button = property_button::library_cell;
};

void clicked(GtkButton*, gpointer data) {
  const button_data& d = *static_cast<button_data*>(data);
  switch (d.kind) {
    case button_data::report_text:
      print_divider_line();
      printf("Object Property: %s\n", d.value.c_str());
      print_divider_line();
      fflush(stdout);
      break;
    case button_data::command: evaluate(property_button_commands(d.button, d.value)); break;
    case button_data::highlight: evaluate(property_button_commands(property_button::highlight, d.value)); break;
    case button_data::status: {
      hashref ref;
      if (!find_component(d.value, ref)) {
        print_error("ERROR: Specified Component %s, does not exist!\n", d.value.c_str());
        break;
      }
      print_divider_line();
      printf("Component %s: \n", d.value.c_str());
      printf("Placement Status: Placed.\n");
      printf(is_cell_legal(currentflowstep, ref) == 0 ? "Legal Status: Legally Placed.\n"
                                                      : "Legal Status: NOT Legally Placed.\n");
      printf("Fixed Status: %s\n", is_fixed(ref) ? "Yes." : "No.");
      print_divider_line();
      fflush(stdout);
      break;
    }
  }
}

GtkWidget* button(const char* label, const char* name, button_data data) {
  GtkWidget* b = gtk_button_new_with_label(label);
  gtk_widget_set_name(b, name);
  g_signal_connect_data(b, "clicked", G_CALLBACK(clicked), new button_data(std::move(data)),
                        [](gpointer p, GClosure*) { delete static_cast<button_data*>(p); }, GConnectFlags(0));
  return b;
}

GtkWidget* label(const std::string& text, const char* name = nullptr) {
  GtkWidget* l = gtk_label_new(text.c_str());
  if (name) gtk_widget_set_name(l, name);
  return l;
}

const GtkAttachOptions fill = GtkAttachOptions(GTK_SHRINK | GTK_FILL);

gboolean draw_timing_picture(GtkWidget* area, GdkEventExpose*, gpointer data) {
  const std::string& component = *static_cast<std::string*>(data);
  hashref ref;
  const ComponentRec* c = find_component(component, ref);
  if (!c) {
    print_error("ERROR: Specified Component %s, does not exist!\n", component.c_str());
    return TRUE;
  }
  if (!area->window) return TRUE;
  int W = 0, H = 0;
  gtk_widget_get_size_request(area, &W, &H);
  const int bw = int(W * 0.9), bh = int(H * 0.9), bx = int((W - W * 0.9) * 0.5), by = int((H - H * 0.9) * 0.5);
  cairo_t* cr = gdk_cairo_create(area->window);
  cairo_set_source_rgb(cr, 1.0, 0.8, 0.7);
  cairo_rectangle(cr, bx, by, bw, bh);
  cairo_fill_preserve(cr);
  cairo_set_source_rgb(cr, 0.5, 0.5, 0.5);
  cairo_set_line_width(cr, 0.5);
  cairo_stroke(cr);
  drawBBmodulename(cr, component, 0, CanvasShape{bx, by, bw, bh}, 3);
  cairo_set_line_width(cr, 2.5);
  const std::vector<pin_anchor> anchors = timing_picture_anchors(component, W, H);
  if (!c->libcell.none()) {
    const libcell_record& cell = library.libhash[c->libcell];
    cairo_select_font_face(cr, "monospace", CAIRO_FONT_SLANT_NORMAL, CAIRO_FONT_WEIGHT_NORMAL);
    cairo_set_font_size(cr, 15);
    for (size_t i = 0; i < cell.pins.size() && i < anchors.size(); ++i) {
      const pin_anchor& a = anchors[i];
      if (a.x < 0) continue;
      const bool input = cell.pins[i].direction == LIBPIN_INPUT;
      cairo_set_source_rgb(cr, 0, 0, 0);
      cairo_move_to(cr, input ? bx / 2 : bw + bx / 2, a.y - by / 2);
      cairo_show_text(cr, cell.pins[i].name.c_str());
      cairo_rectangle(cr, a.x, a.y, bx, by);
      cairo_stroke_preserve(cr);
      cairo_set_source_rgb(cr, 1, 1, 0);
      cairo_fill(cr);
    }
    // Arcs from each related pin to the output pin they time.
    cairo_set_source_rgba(cr, 0, 0.6, 1.0, 0.6);
    for (size_t i = 0; i < cell.pins.size() && i < anchors.size(); ++i) {
      if (cell.pins[i].direction != LIBPIN_OUTPUT) continue;
      hashref g;
      if (!design[currentflowstep].gatepins.find(component + "/" + cell.pins[i].name, g)) continue;
      const timinghash_pin_record* pin = timing_pin(c->libcell.bucket, c->libcell.slot, 0, int(i));
      if (!pin) continue;
      for (const timinghash_arccontainer_record& arc : pin->containers) {
        const int r = arc.relatedpin;
        if (r < 0 || size_t(r) >= anchors.size() || anchors[size_t(r)].x < 0) continue;
        cairo_move_to(cr, anchors[size_t(r)].x + bx / 2, anchors[size_t(r)].y + by / 2);
        cairo_line_to(cr, anchors[i].x + bx / 2, anchors[i].y + by / 2);
        cairo_stroke(cr);
      }
    }
  }
  cairo_destroy(cr);
  return TRUE;
}
}  // namespace

std::vector<std::vector<std::string>> property_button_commands(property_button button, const std::string& name) {
  std::vector<Words> out;
  auto per_output = [&](std::initializer_list<Words> forms) {
    bool found = false;
    for (const std::string& pin : output_pins(name, found))
      for (Words w : forms) {
        for (std::string& word : w)
          if (word == "%s") word = name + "/" + pin;
        out.push_back(std::move(w));
      }
  };
  auto libcell_of = [&]() {
    hashref ref;
    const ComponentRec* c = find_component(name, ref);
    return c && !c->libcell.none() ? library.libhash.name(c->libcell) : std::string();
  };
  switch (button) {
    case property_button::library_cell: out.push_back({"list_library_cell_info", libcell_of()}); break;
    case property_button::dimensions: out.push_back({"list_component", name}); break;
    case property_button::connections:
      out.push_back({"list_component_connections_pins_all", "-allios", "-successors", name});
      out.push_back({"list_component_connections_pins_all", "-allios", "-predecessors", name});
      break;
    case property_button::mlcluster: out.push_back({"list_component_mlclusters", name}); break;
    case property_button::cellgroup: out.push_back({"list_component", name, "-cluster"}); break;
    case property_button::highlight:
      out.push_back({highlight_exists(name) ? "unhighlight_component" : "highlight_component", name});
      break;
    case property_button::gatepins: per_output({{"list_gatepin", "%s"}}); break;
    case property_button::library_timing: out.push_back({"list_library_cell_timing_info", libcell_of()}); break;
    case property_button::fanout: per_output({{"list_component_output_gatepin_fanout", "%s"}}); break;
    case property_button::delays:
      per_output({{"report_delay_calculation", "-gatepin", "%s", "-longest"},
                  {"report_delay_calculation", "-gatepin", "%s", "-shortest"}});
      break;
    case property_button::timing_weights: per_output({{"list_gatepin_timing_weight", "%s"}}); break;
  }
  return out;
}

std::vector<pin_anchor> timing_picture_anchors(const std::string& component, int W, int H) {
  hashref ref;
  const ComponentRec* c = find_component(component, ref);
  if (!c || c->libcell.none()) return {};
  const libcell_record& cell = library.libhash[c->libcell];
  const int bw = int(W * 0.9), bh = int(H * 0.9), bx = int((W - W * 0.9) * 0.5), by = int((H - H * 0.9) * 0.5);
  int counts[2] = {0, 0};
  for (const libpin_record& p : cell.pins)
    if (p.direction == LIBPIN_INPUT || p.direction == LIBPIN_OUTPUT) ++counts[p.direction == LIBPIN_OUTPUT];
  // The first y and step of each side; a side without pins draws nothing.
  int y[2] = {0, 0}, step[2] = {0, 0};
  for (int side = 0; side < 2; ++side) {
    const int k = counts[side];
    if (k == 0) continue;
    if (k == 1) {
      y[side] = bh / 2;
    } else if (k % 2 == 1) {
      const int s = bh / k;
      y[side] = s - by / k - by;
      step[side] = s - by;
    } else {
      const int s = bh / (2 * k);
      y[side] = s + by;
      step[side] = 2 * s;
    }
  }
  std::vector<pin_anchor> anchors(cell.pins.size());
  for (size_t i = 0; i < cell.pins.size(); ++i) {
    const int d = cell.pins[i].direction;
    if (d != LIBPIN_INPUT && d != LIBPIN_OUTPUT) continue;
    const int side = d == LIBPIN_OUTPUT;
    anchors[i].x = side ? bw + bx - bx / 2 : bx - bx / 2;
    anchors[i].y = y[side];
    y[side] += step[side];
  }
  return anchors;
}

void objectpropertieswindow(GtkWidget*, GdkEventButton*, uint64_t index) {
  const std::string name = entry_name(index);
  const int fs = currentflowstep;
  GtkWidget* dialog = gtk_message_dialog_new(GTK_WINDOW(qelwindow), GTK_DIALOG_MODAL, GTK_MESSAGE_INFO,
                                             GTK_BUTTONS_OK_CANCEL, nullptr);
  gtk_widget_set_name(dialog, "objectpropertiesdialog");
  gtk_message_dialog_set_markup(GTK_MESSAGE_DIALOG(dialog), "Object Properties.");
  hashref ref;
  const ComponentRec* c = find_component(name, ref);
  if (!c) {
    print_error("ERROR: Specified Component %s, does not exist!\n", name.c_str());
    gtk_widget_destroy(dialog);
    setcursor(0);
    return;
  }
  hashref module;
  int flattened = 0;
  uint64_t cut = 0;
  std::string modulename;
  if (get_component_module(fs, ref, flattened, cut, module) == 1 && !module.none())
    modulename = design[fs].modules.name(module);
  else
    print_plain("ERROR: Unable to find Module of Component %s\n", name.c_str());
  const std::string libcell = c->libcell.none() ? std::string() : library.libhash.name(c->libcell);
  double width = 0, height = 0;
  if (!c->libcell.none()) width = library.libhash[c->libcell].width, height = library.libhash[c->libcell].height;
  char dims[128], coords[128];
  snprintf(dims, sizeof dims, "Width: %.3f, Height: %.3f", width, height);
  snprintf(coords, sizeof coords, "X: %.3f Y: %.3f", c->x, c->y);

  GtkWidget* notebook = gtk_notebook_new();
  gtk_widget_set_name(notebook, "objectpropertiesnotebook");
  GtkWidget* physical = gtk_frame_new(nullptr);
  GtkWidget* timing = gtk_frame_new(nullptr);
  GtkWidget* pvbox = gtk_vbox_new(FALSE, 1);
  GtkWidget* t1 = gtk_table_new(6, 3, TRUE);
  const char* rows[6] = {"Cell Name", "Module Name", "Library Cell Type", "Cell Dimensions", "Cell Coordinates", "Cell Status"};
  const std::string values[5] = {name, modulename, libcell, dims, coords};
  const char* valuenames[5] = {"op_cellname", "op_modulename", "op_libcell", "op_dimensions", "op_coordinates"};
  for (int r = 0; r < 6; ++r) {
    gtk_table_attach(GTK_TABLE(t1), label(rows[r]), 0, 1, r, r + 1, fill, fill, 2, 2);
    if (r < 5) gtk_table_attach(GTK_TABLE(t1), label(values[r], valuenames[r]), 1, 2, r, r + 1, fill, fill, 2, 2);
  }
  GtkWidget* status = gtk_table_new(1, 3, FALSE);
  GtkWidget* placed = gtk_check_button_new_with_label("Placed");
  GtkWidget* legal = gtk_check_button_new_with_label("Legally Placed");
  GtkWidget* fixed = gtk_check_button_new_with_label("Fixed");
  gtk_widget_set_name(placed, "op_placed");
  gtk_widget_set_name(legal, "op_legal");
  gtk_widget_set_name(fixed, "op_fixed");
  gtk_table_attach(GTK_TABLE(status), placed, 0, 1, 0, 1, fill, fill, 1, 1);
  gtk_table_attach(GTK_TABLE(status), legal, 1, 2, 0, 1, fill, fill, 1, 1);
  gtk_table_attach(GTK_TABLE(status), fixed, 2, 3, 0, 1, fill, fill, 2, 2);
  gtk_table_attach(GTK_TABLE(t1), status, 1, 2, 5, 6, fill, fill, 2, 2);
  using K = button_data;
  const button_data reports[6] = {{K::report_text, name},
                                  {K::report_text, modulename},
                                  {K::command, name, property_button::library_cell},
                                  {K::command, name, property_button::dimensions},
                                  {K::command, name, property_button::dimensions},
                                  {K::status, name}};
  const char* reportnames[6] = {"op_report_cellname",   "op_report_modulename",  "op_report_libcell",
                                "op_report_dimensions", "op_report_coordinates", "op_report_status"};
  for (int r = 0; r < 6; ++r)
    gtk_table_attach(GTK_TABLE(t1), button("Report", reportnames[r], reports[r]), 2, 3, r, r + 1, GTK_FILL, GTK_FILL, 2, 2);
  GtkWidget* t2 = gtk_table_new(2, 4, TRUE);
  gtk_table_attach(GTK_TABLE(t2), button("Report Connections", "op_connections", {K::command, name, property_button::connections}),
                   0, 1, 0, 1, GTK_FILL, GTK_FILL, 2, 2);
  gtk_table_attach(GTK_TABLE(t2), button("Report Library Pins Name", "op_librarypins", {K::command, name, property_button::library_cell}),
                   1, 2, 0, 1, GTK_FILL, GTK_FILL, 2, 2);
  gtk_table_attach(GTK_TABLE(t2), button("Multi-Level Cluster Name", "op_mlcluster", {K::command, name, property_button::mlcluster}),
                   2, 3, 0, 1, GTK_FILL, GTK_FILL, 2, 2);
  gtk_table_attach(GTK_TABLE(t2), button("Cell Group Name", "op_cellgroup", {K::command, name, property_button::cellgroup}),
                   3, 4, 0, 1, GTK_FILL, GTK_FILL, 2, 2);
  gtk_table_attach(GTK_TABLE(t2), button("Highlight/Un-highlight", "op_highlight", {K::highlight, name}), 0, 1, 1, 2,
                   GTK_FILL, GTK_FILL, 2, 2);
  gtk_box_pack_start(GTK_BOX(pvbox), t1, FALSE, FALSE, 0);
  gtk_box_pack_start(GTK_BOX(pvbox), t2, FALSE, FALSE, 0);
  gtk_container_add(GTK_CONTAINER(physical), pvbox);

  const timinghash_slot* cell =
      timinghash_exists() && !c->libcell.none() ? timing_cell(c->libcell.bucket, c->libcell.slot) : nullptr;
  // The picture keeps the name for its redraws; it goes with the dialog.
  auto* picturename = new std::string(name);
  g_object_set_data_full(G_OBJECT(dialog), "componentname", picturename,
                         [](gpointer p) { delete static_cast<std::string*>(p); });
  if (!cell || !cell->present) {
    gtk_container_add(GTK_CONTAINER(timing), label("No Timing Information Available.", "op_notiming"));
  } else {
    GtkWidget* hbox = gtk_hbox_new(TRUE, 0);
    GtkWidget* tvbox = gtk_vbox_new(FALSE, 1);
    GtkWidget* t3 = gtk_table_new(2, 3, TRUE);
    const char* logic = cell->celltype == CELLTYPE_SEQUENTIAL ? "Sequential"
                        : cell->celltype == CELLTYPE_COMBINATIONAL ? "Combinational"
                                                                   : "";
    gtk_table_attach(GTK_TABLE(t3), label("Cell Name"), 0, 1, 0, 1, fill, fill, 1, 1);
    gtk_table_attach(GTK_TABLE(t3), label(name), 1, 2, 0, 1, fill, fill, 1, 1);
    gtk_table_attach(GTK_TABLE(t3), button("Report", "op_timing_report_cellname", {K::report_text, name}), 2, 3, 0, 1, fill,
                     fill, 1, 1);
    gtk_table_attach(GTK_TABLE(t3), label("Cell Logic Type"), 0, 1, 1, 2, fill, fill, 1, 1);
    gtk_table_attach(GTK_TABLE(t3), label(logic, "op_logictype"), 1, 2, 1, 2, fill, fill, 1, 1);
    GtkWidget* logicreport = *logic ? button("Report", "op_timing_report_logic", {K::report_text, logic})
                                    : gtk_button_new_with_label("Report");
    gtk_table_attach(GTK_TABLE(t3), logicreport, 2, 3, 1, 2, fill, fill, 1, 1);
    GtkWidget* t4 = gtk_table_new(5, 2, FALSE);
    struct Cell {
      const char* text;
      const char* widget;
      property_button b;
      int col, row;
    };
    const Cell cells[8] = {{"Report Gatepins", "op_gatepins", property_button::gatepins, 0, 1},
                           {"Report Pins Timing Info", "op_pinstiming", property_button::library_timing, 0, 3},
                           {"Report Pins Fanout", "op_fanout", property_button::fanout, 0, 4},
                           {"Report Pin Clock Domains", "op_clockdomains", property_button::delays, 0, 5},
                           {"Report Pin Names", "op_pinnames", property_button::library_cell, 1, 1},
                           {"Report Pin Delays", "op_delays", property_button::delays, 1, 3},
                           {"Report Pin Slacks", "op_slacks", property_button::delays, 1, 4},
                           {"Report Pin Timing Weights", "op_weights", property_button::timing_weights, 1, 5}};
    for (const Cell& k : cells)
      gtk_table_attach(GTK_TABLE(t4), button(k.text, k.widget, {K::command, name, k.b}), k.col, k.col + 1, k.row,
                       k.row + 1, GTK_FILL, GTK_FILL, 1, 1);
    gtk_box_pack_start(GTK_BOX(tvbox), t3, FALSE, FALSE, 0);
    gtk_box_pack_start(GTK_BOX(tvbox), t4, FALSE, FALSE, 0);
    GtkWidget* area = gtk_drawing_area_new();
    gtk_widget_set_name(area, "op_timingarea");
    gtk_widget_set_size_request(area, 380, 320);
    objectpropertieswindow_timingtabdrawingarea = area;
    g_signal_connect(area, "expose-event", G_CALLBACK(draw_timing_picture), picturename);
    gtk_box_pack_start(GTK_BOX(hbox), tvbox, FALSE, FALSE, 0);
    gtk_box_pack_start(GTK_BOX(hbox), area, FALSE, FALSE, 0);
    gtk_container_add(GTK_CONTAINER(timing), hbox);
  }
  gtk_toggle_button_set_active(GTK_TOGGLE_BUTTON(placed), TRUE);
  gtk_toggle_button_set_active(GTK_TOGGLE_BUTTON(legal), is_cell_legal(fs, ref) == 0);
  gtk_toggle_button_set_active(GTK_TOGGLE_BUTTON(fixed), is_fixed(ref));

  gtk_notebook_append_page(GTK_NOTEBOOK(notebook), physical, gtk_label_new("Physical Information"));
  gtk_notebook_append_page(GTK_NOTEBOOK(notebook), timing, gtk_label_new("Timing Information"));
  gtk_notebook_set_tab_pos(GTK_NOTEBOOK(notebook), GTK_POS_TOP);
  gtk_box_pack_start(GTK_BOX(gtk_dialog_get_content_area(GTK_DIALOG(dialog))), notebook, TRUE, TRUE, 0);
  if (qelwindow && qelwindow->window) gdk_window_set_cursor(qelwindow->window, cursorbusy);
  gtk_widget_show_all(dialog);
  gtk_dialog_run(GTK_DIALOG(dialog));
  gtk_widget_destroy(dialog);
  setcursor(0);
}
