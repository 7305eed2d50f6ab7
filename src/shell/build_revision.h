// The source revision the program was built from (40 hex digits, or zeros outside a git tree).
#pragma once

extern const char talvo_revision[];
