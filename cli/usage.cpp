// zembrako-cli's help text, and how it reports a command line it can't take.
#include <cstdio>

#include "cli/cli.h"

const char usage[] =
    "usage: zembrako-cli COMMAND [OPTIONS] FILE...\n"
    "\n"
    "Commands:\n"
    "  rewrite IN OUT\n"
    "      read IN and write it back to OUT as ZEMBRAKO writes OBJ files\n"
    "  identify [--morph-target] [--verbose] [--reference FILE] FILE...\n"
    "      print \"FILE: business\", \"FILE: nude\" or \"FILE: neither\" for each OBJ file,\n"
    "      by its head's positions or else by its faces; for each head morph of a Poser\n"
    "      file \"FILE: ACTOR CHANNEL: business\", \"nude\", \"either\" (renumbering\n"
    "      changes nothing) or \"unsure\", by its deltas; under a head that lies out of\n"
    "      place (scaled, turned, mirrored or moved) a line says how\n"
    "  convert --to business|nude [--from business|nude] [--morph-target] [--align] IN OUT\n"
    "  convert --to business|nude [--from business|nude] [--morph-target] [--align]\n"
    "          --out-dir DIR IN...\n"
    "      write the mesh with its head in the order asked for; the head's own order\n"
    "      is found by position, or else by its faces, unless --from tells it\n"
    "  render [--mode v|b|n] [--view x|y|z] [--size WxH] [--from business|nude]\n"
    "         [--morph-target] IN OUT.svg\n"
    "      draw the head's wireframe as the window would, as an SVG picture\n"
    "  convert-morphs --to business|nude [--from business|nude] [--order CHANNEL=ORDER]... IN OUT
"
    "  convert-morphs --to business|nude [--from business|nude] [--order CHANNEL=ORDER]...
"
    "                 --out-dir DIR IN...
"
    "      renumber the head's morphs in Poser files (characters, poses, scenes and
"
    "      faces, plain or compressed) to the --to order, each from the order its
"
    "      deltas say; every other line is kept as it was
"
    "  reference\n"
    "      say which head the orders are told by: the built-in one, or your own\n"
    "  reference use FILE\n"
    "      take your own Poser 4 Business Man's or Nude Man's head (the group\n"
    "      \"head\" of FILE, or a 3502-vertex object) as the reference from now on;\n"
    "      it must meet every published fact about that head, in either order\n"
    "  reference forget\n"
    "      go back to the built-in head\n"
    "\n"
    "Options:\n"
    "  --morph-target  an object of 3502 vertexes without a group named \"head\"\n"
    "                  is a head morph target, and the whole object is the head\n"
    "  --verbose       also print the distance to each order, the vertexes exactly\n"
    "                  in place, and what the head looks like otherwise\n"
    "  --to, --from    the head order wanted, and the head's own order (for\n"
    "                  convert-morphs: the order of the morphs it can't tell)\n"
    "  --order 'CHANNEL=business'  convert-morphs: this head morph's order, as\n"
    "                  identify names it ('head:1 Smile'), over what its deltas say\n"
    "  --align         convert: a head that lies out of place is put back on the\n"
    "                  reference head, the whole mesh with it (its sculpt is kept)\n"
    "  --out-dir DIR   write each IN to DIR under its own name\n"
    "  --mode          the head's own positions (v), Business (b) or Nude (n) ones\n"
    "  --view          the axis the head is seen along; --size the picture in pixels\n"
    "  --reference FILE  identify, convert, render: tell the orders by the head in\n"
    "                  FILE for this run (checked as by 'reference use'), keeping nothing\n"
    "  --help, --version\n"
    "\n"
    "Files are known by their contents: OBJ files, plain or gzip-compressed (.obz),\n"
    "and Poser characters (.cr2 .crz), poses (.pz2 .p2z), scenes (.pz3 .pzz) and\n"
    "faces (.fc2 .fcz). An output's ending says how it is written: an OBJ output\n"
    "ending in .obz compressed, else plain; a Poser output ending in .crz, .p2z,\n"
    ".pzz or .fcz compressed, in .cr2, .pz2, .pz3 or .fc2 plain, else as it was read.\n"
    "\n"
    "The reference head is kept in $XDG_CONFIG_HOME/zembrako (else ~/.config/zembrako),\n"
    "or in %APPDATA%\\ZEMBRAKO on Windows.\n"
    "\n"
    "Exit status: 0 success, 1 a file could not be read, identified or written,\n"
    "2 a usage error.\n";

int usageerror(const char* what, const char* arg) {
    fprintf(stderr, "zembrako-cli: %s%s%s\nTry 'zembrako-cli --help'.\n", what, arg ? ": " : "",
            arg ? arg : "");
    return exitUsage;
}
