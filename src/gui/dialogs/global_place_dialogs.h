// The four global placement dialogs (flat, group-based clustered, multi-level clustered, flat
// multi-level): one family with the same guards, frames and OK handling, each running the engine
// of its console command with the values chosen.
#pragma once

void globalflatplacementaction();
void globalplacementaction();
void globalmlplacementaction();
void globalflatmlplacementaction();
