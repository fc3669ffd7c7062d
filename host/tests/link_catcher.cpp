// The moc output of link_catcher.h is compiled here, once for every test that links it.
#include "link_catcher.h"
