// Morphs in Poser's own files: characters, poses (injection files among
// them), scenes and faces (.cr2, .pz2, .pz3, .fc2, and the gzip-compressed
// .crz, .p2z, .pzz, .fcz), read whole, their morph
// channels found, and the head's morph deltas renumbered between the two
// head orders. Every byte outside the renumbered "d" lines is kept. Deltas
// kept in a binary morph file (.pmd) that the file names are read with it.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "mesh/failure.h"
#include "mesh/gzip.h"
#include "morphs/dlines.h"
#include "morphs/pmd.h"
#include "platform/files/files.h"

// A "d" line of a deltas block: "d VERTEX DX DY DZ", the vertex counted
// from 0. Kept small (a large character has a million of them, and fresh
// pages cost more than reading a line twice): where its words lie is found
// again from its "d" (dlinewords), the line it is on only for a message.
// Plain data, made without cost in bulk.
struct Delta {
    // note: left unset, so that the parser's million records are not zeroed
    // before it fills every one of them
    Delta() {}
    Delta(size_t at_, int32_t v_, int32_t channel_) : at(at_), v(v_), channel(channel_) {}
    // A binary morph file's record (in Morphs::pmd.deltas), with no text.
    static Delta record(int32_t rec, int32_t v, int32_t channel) { return Delta(recordbit | uint32_t(rec), v, channel); }
    size_t at;          // the statement's "d"; with recordbit set, a record's index
    int32_t v;          // the vertex number, saturated to 32 bits
    int32_t channel;    // index in Morphs::channels

    static constexpr size_t recordbit = ~(~size_t(0) >> 1);
    // The record in Morphs::pmd.deltas; -1 for a d line.
    int32_t rec() const { return at & recordbit ? int32_t(at & ~recordbit) : -1; }
};

// Where the words of d line d of text t lie: the vertex number [num,
// numend), the last value ending at end.
using DWords = dline::Words;
inline DWords dlinewords(std::string_view t, const Delta& d) { return dline::wordsat(t.data(), d.at, t.size()); }

// A channel: a block directly inside a "channels" block ("targetGeom Smile",
// "valueParm ...", "rotateX xrot", ...).
struct Channel {
    long long line;        // of its name, or of its "{" when it has none
    // its internal name in the text, the rest of its line ("Blink Right" of
    // "targetGeom Blink Right"); 0 long without one
    size_t nameat, namelen;
    size_t actorat, actorlen;  // the name of the actor it belongs to ("head:1"); 0 long outside actors
    bool head;             // it belongs to "actor head" or "actor head:N"
    long long numbdeltas;  // its "numbDeltas", -1 without one
    long long indexes;     // its "indexes", -1 without one
    long long indexesline;
    int32_t ndeltas;       // its d lines
    bool binary = false;   // "useBinaryMorph 1" and no d lines: its deltas are in the binary morph file
    size_t uuidat = 0, uuidlen = 0;  // its "uuid"; 0 long without one
    int32_t target = -1;   // its target in Morphs::pmd; -1 for none
    size_t shownat = 0, shownlen = 0;  // its "name" line's rest, the name Poser shows; 0 long without one
};

// Where some words lie in a text: [at, end).
struct Span {
    size_t at, end;
};

// A file loaded whole into memory (plat::LoadFile), let go with its holder.
struct MappedFile {
    const void* data = nullptr;
    size_t size = 0;
    std::string name;  // the file's, for the failure when it changed
    MappedFile() = default;
    MappedFile(MappedFile&& o) noexcept : data(o.data), size(o.size), name(std::move(o.name)) {
        o.data = nullptr, o.size = 0;
    }
    // Whether the file has lost bytes since it was loaded (plat::LoadedChanged):
    // what was read of it since is not to be trusted.
    bool changed() const { return data && plat::LoadedChanged(data); }
    MappedFile& operator=(MappedFile&& o) noexcept;
    MappedFile(const MappedFile&) = delete;
    MappedFile& operator=(const MappedFile&) = delete;
    ~MappedFile() { release(); }
    void release();
};

// A file read by readmorphs.
struct Morphs {
    std::string text;  // the whole text, decompressed; empty when read in place
    // A plain file read in place: its bytes are the text
    MappedFile mapped;
    std::string_view view() const {
        return mapped.data ? std::string_view(static_cast<const char*>(mapped.data), mapped.size) : text;
    }
    bool compressed = false;
    GzipHeader gz;       // when compressed
    std::string packed;  // when compressed: the file's bytes as read; empty when read in place
    // Read in place and compressed: the file, its size and the CRC-32 of its
    // bytes when they were unpacked; the bytes are let go once unpacked and
    // read again, and checked, should they be needed (putpacked, packedbytes)
    std::string packedfile;
    size_t packedsize = 0;
    uint32_t packedcrc = 0;
    std::vector<Channel> channels;
    std::vector<Delta> deltas;  // in file order
    // The values of deltas[i] as parsed, where they pack (dline::Packed);
    // shorter than deltas, or not packed, where they are to be read from
    // the text again
    std::vector<dline::Packed> values;
    int actors = 0;             // "actor" blocks: none in a file that is not Poser's
    // The binary morph file that the text names ("morphBinaryFile PATH" or
    // "injectPMDFileMorphs PATH"): the path in the text, quotes and all, at
    // [pmdrefat, pmdrefend); 0 long when it names none.
    size_t pmdrefat = 0, pmdrefend = 0;
    // The other Poser files it reads ("readScript PATH"): each path, quotes
    // and all, in file order.
    std::vector<Span> scripts;
    // That file, read with the text, or the file read itself when
    // it is a binary morph file (pmdonly: no text, a channel per target).
    // Targets that no channel names get channels of their own, with no text.
    Pmd pmd;
    std::string pmdfile;  // its path as found; empty when none was read
    bool pmdonly = false;
};

// Reads file (plain or gzip-compressed, told by its first bytes) and
// parses it with parsemorphs; when the text names a binary morph file, or
// a channel says its deltas are binary, reads that file (see findpmd) and
// gives each such channel its target, by actor ("head:1" is the target's "head"), name
// and, where both have one, identifier. A file that begins "PZMD" is read as
// a binary morph file alone. Returns 0, after adding why to said (naming
// file), when the file cannot be read, changes while it is read, is damaged
// or is badly formed, or when the binary morph file is missing, changes
// while it is read, is damaged or lacks a target (the reason names its
// path).
int readmorphs(Morphs& f, const char* file, Failures& said);
// The same, but a plain text file is not copied into f.text: f views it
// loaded as it is (plat::LoadFile; f.view(), f.text empty), which is quicker
// and takes less memory, for a caller done with f before anyone could
// change the file.
int readmorphsinplace(Morphs& f, const char* file, Failures& said);

// The compressed file's bytes as f read them into out: f.packed, or, read
// in place, the file's bytes read again. Returns 0, after the failure, when
// the file can no longer be read or is no longer as long ("the file changed
// while I read it").
int packedbytes(const Morphs& f, std::string& out, Failures& said);

// Where the binary morph file named ref (as the text has it, quotes
// stripped) is looked for, for the file named file: Poser's form
// ":Runtime:libraries:...:Name.pmd" in the folder named Runtime (in any
// case) that holds file, else Name.pmd beside file. The first place is the
// one to use when it exists.
std::vector<std::string> findpmd(const std::string& ref, const char* file);

// Where Poser itself finds the file named ref (as the text has it, quotes
// and all) from the file named file: ":Runtime:..." in the folder named
// Runtime that holds file, a full path as written, any other path from
// file's folder. "" when it finds none (Poser's form outside any Runtime).
std::string poserplace(const std::string& ref, const char* file);

// The name by which Poser finds the file target from the file from: in
// Poser's form (":Runtime:...") when target lies in the Runtime folder that
// holds from, else by its full path; quoted when it holds a space or when
// quoted is set. found says whether Poser, resolving that name from from
// (poserplace), reaches target.
std::string posername(const std::string& target, const char* from, bool quoted, bool& found);

// Whether file looks like a Poser file rather than an OBJ mesh: a binary
// morph file ("PZMD"), or text, plain or compressed, whose first word is "{"
// (a compressed file whose text cannot be unpacked is taken for one, to be
// refused as damaged). Shows
// nothing; a file that cannot be opened is not one.
bool isposerfile(const char* file);

// Finds the blocks, channels and d lines of f.view() (f.channels and f.deltas
// are filled again) and checks them: braces that balance, d lines of a
// vertex number and three numbers, vertex numbers in 0..numbDeltas-1 and
// "indexes" equal to a channel's count of d lines. The first fault is added
// to said as a bad line of file, and 0 returned.
int parsemorphs(Morphs& f, Failures& said, const char* file = "");
// The same in blocks of about block bytes on every core (parsemorphs' own
// size, 0, or smaller ones to try the joins); the same result and fault.
int parsemorphs(Morphs& f, size_t block, Failures& said, const char* file = "");

// What renumbermorphs did.
struct MorphCounts {
    int renumbered = 0;  // head morphs: channels of the head actor with numbDeltas 3502
    int left = 0;        // every other channel
    bool same = false;   // the text came out byte for byte as it was read
};

// The text of f with every head morph's d lines renumbered through T (b2n
// or n2b: the vertex d v becomes T[v] - 1) and then listed in increasing
// vertex order; each d line keeps its values character for character and
// its vertex number's form (a "+", leading zeros), each slot its
// indentation and line end. T null renumbers nothing and gives the text
// back as it was, every channel counted as left. Returns 0, after a memory
// failure to said, when memory runs out.
int renumbermorphs(const Morphs& f, const int16_t* T, std::string& out, MorphCounts& counts, Failures& said);
// The same with a table for each channel (tables[c] for f.channels[c]; null
// leaves that channel as it is); only head morphs are renumbered. A binary
// channel is counted, but its deltas are not in the text: see
// renumberbinary. pmdref, when not null, takes the place of the binary
// morph file's path in the text.
int renumbermorphs(const Morphs& f, const std::vector<const int16_t*>& tables, std::string& out,
                   MorphCounts& counts, Failures& said, const std::string* pmdref = nullptr);

// Where renumbered text is handed a piece at a time: false stops it.
using TextPut = std::function<bool(const char*, size_t)>;
// The same, the text handed to put as it is made, in pieces of about a
// quarter of a megabyte, never held whole; counts.same is known once the
// last is handed on.
// Returns 1; 0 after a memory failure to said; -1 when put refused a piece.
int renumbermorphs(const Morphs& f, const std::vector<const int16_t*>& tables, const TextPut& put,
                   MorphCounts& counts, Failures& said, const std::string* pmdref = nullptr);

// Words of a text written as others: a path the text names, [at, end),
// written as with.
struct TextSwap {
    size_t at, end;
    std::string with;
};
// The same, the swaps (in text order, none overlapping) made as it goes.
int renumbermorphs(const Morphs& f, const std::vector<const int16_t*>& tables, const TextPut& put,
                   MorphCounts& counts, Failures& said, const std::vector<TextSwap>& swaps);

// The binary morph file of f with the targets of the renumbered head morphs
// (tables as for renumbermorphs) renumbered, every other byte as read.
// Returns 0, after a memory failure to said, when memory runs out.
int renumberbinary(const Morphs& f, const std::vector<const int16_t*>& tables, std::string& out, Failures& said);

// The first head morph that tables would renumber whose target has
// subdivision deltas, which no vertex table can renumber; -1 when none.
int32_t subdividedmorph(const Morphs& f, const std::vector<const int16_t*>& tables);

// How the text written names its new binary morph file.
enum PmdNamed {
    pmdRuntime,   // in Poser's ":Runtime:..." form
    pmdFullPath,  // by its full path: the output lies in no Runtime folder
    pmdUnfound,   // Poser would not find it there from the output (see poserplace)
};

// Where writing f's text to out puts the binary morph file: out's name with
// the ending ".pmd", into pmdout, and the path the text names it by, into
// ref: Poser's ":Runtime:..." form when out lies in a folder named Runtime,
// else its full path. ref keeps the quotes the text had, and gets them when
// it holds a space. pmdUnfound when ref, resolved from out as Poser
// resolves it, is not pmdout: such a pair must not be written.
PmdNamed pmdfor(const Morphs& f, const char* out, std::string& pmdout, std::string& ref);

