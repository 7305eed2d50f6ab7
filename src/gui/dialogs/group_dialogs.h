// The cell-group dialogs of the Placement menu: extraction, growth, strongly connected seeds and
// removal of the structural groups; the initial clustered placement and the cluster
// pre-placement; the three clustered placement optimisations. Each tests its guards (a red line
// and an error box), asks for its parameters, and runs the console commands' engines on the
// console thread.
#pragma once

void placementgroupextractaction();
void placementseedgroupgrowaction();
void placementstronglyconnectedgroupextraction();
void placementgroupsremoveaction();

void initialiseplacementaction();
void clusterautopreplaceaction();

void groupplacementrunaction();
void groupplacementrunintraaction();
void groupplacementrunHPWLintraaction();
