// Initialise Floorplan and Floorplan: Run Optimisation: the parameter dialogs of the Floorplan
// menu, running the floorplan engines of the console commands on the console thread.
#pragma once

void initialisefloorplanaction();
void floorplanrunaction();
