// Resource ids of the painter test program.
#define IDI_APP     100
#define IDI_GLYPH   101
#define IDB_GAUGE   110
