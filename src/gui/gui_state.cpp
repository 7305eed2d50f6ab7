#include "gui/gui_state.h"

std::atomic<int> lockaspectratio{1}, reversey{0}, drawmodulenames{1}, drawrows{1}, drawlevel0groupbbs{1}, drawblockages{1}, drawmlclusterbbs{1}, drawnetcongestionbins{1}, clipenabled{1},
    defpath{1}, drawgatepins{1};
std::atomic<int> drawcomponentsmetallayers{1};
std::atomic<int> drawingenabled{1};
int kessomode = 0;
int currentpathoffset = 0;
std::atomic<int> maincanvasWidth{650}, maincanvasHeight{600}, maincanvasOx{0}, maincanvasOy{0};
std::atomic<double> zoomscale{1.0};
int rhscanvasWidth = 50, rhscanvasHeight = 300, rhscanvasOx = 0, rhscanvasOy = 0;
double rhscanvaszoomscale = 1.0;
int maincanvasrulerenabled = 0;
int rulerhasprevpoint = 0;
double rulerprevpointx = 0, rulerprevpointy = 0, rulerlastpointx = 0, rulerlastpointy = 0, rulerlength = 0;
std::vector<ruler_segment> rulerdrawbuffer;
mouse_region mouseregion;
double visibleleftx = 0, visiblerightx = 0, visibletopy = 0, visiblebottomy = 0;
int horizontalrulerstartingpoint = 0, horizontalrulerendingpoint = 0, verticalrulerstaritngpoint = 0,
    verticalrulerendingpoint = 0;
