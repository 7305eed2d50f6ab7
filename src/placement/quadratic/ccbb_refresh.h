// Keeps the CC net box cache current while a placement run moves components: after every change
// of positions, the box of every component CC net and which objects hold its four sides are
// recomputed from the present positions, and the matrix entries the bound-to-bound model of all
// component nets and all port nets will produce are counted (QPmatrix_*_edgesnum), from which
// the sized-matrix rebuild sizes its matrices. The caller tests enableccBBs first.
#pragma once

// The flat refresh of the step: a cache of another kind is remade flat first.
void update_componentccBBshash(int step);
// The same over level-0 cell-group clusters: every entry marked stale and measured again with the
// clusters at their present origins (the cache in its cell-group form).
void update_componentccBBshash_cellgroups(int step);
