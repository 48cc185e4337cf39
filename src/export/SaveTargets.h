#pragma once

// Where the save commands write: the destination folder of the save dialog,
// creating it, the default name of the single save and the kind of file a
// chosen name asks for.

#include <string>

#include "platform/gfx/Gfx.h"

namespace iconexport {

// The folder text as the saves prefix it to the file names: with the path
// separator appended unless the text is a root or empty. An empty text stays
// empty, so the files go to the current directory.
std::string DestFolder(const std::string& folderText);

// Creates the folder and every missing folder above it, from the left: each
// prefix of the path up to and including a separator, then the whole path.
// Folders that exist already (and roots) are no failure; nothing is reported.
void Make_Dir(const std::string& path);

// The first steps of every multi-icon save: DestFolder of the folder text,
// created with Make_Dir when no folder of that name exists.
std::string PrepareDestination(const std::string& folderText);

// The single save's proposed file name: the row's caption with every "."
// replaced by "_" (the caption's own dots would read as an extension), cut to
// at most kMaxSaveAsNameLength characters.
inline constexpr size_t kMaxSaveAsNameLength = 259;
std::string SaveAsDefaultName(const std::string& caption);

// The longest file name the file systems take, in bytes.
inline constexpr size_t kMaxFileNameBytes = 255;

// name cut so that name + tail (its extension, or a number and its
// extension) fits kMaxFileNameBytes: cut before a character, never inside
// one, so that the name stays valid UTF-8; the tail is kept whole. A name that
// fits is returned as it is.
std::string FitFileName(const std::string& name, const std::string& tail);

// The file name of name and extension, with "_n" before the extension for an
// n of 2 and more (the second, third, ... file of one name), name cut by
// FitFileName so that the whole fits.
std::string NumberedFileName(const std::string& name, const std::string& extension, int n = 1);

// SaveAsKind and DialogIndex values: what a single save writes.
inline constexpr int kSaveAsIcon = 0;
inline constexpr int kSaveAsBitmap = 1;
inline constexpr int kSaveAsJpeg = 2;
inline constexpr int kSaveAsPng = 3;

// The kind a chosen path asks for: a PNG picture when the name ends in ".png"
// (case ignored); else an icon when ".ICO" occurs anywhere in it, else a
// bitmap when ".BMP" occurs, else a JPEG picture.
int SaveAsKindOfPath(const std::string& path);

// SaveColor (a colour held in a double) as a colour value, truncated; a value
// that is no colour at all (negative, too large, not a number) gives white.
gfx::ColorRef SaveColorValue(double saveColor);

}  // namespace iconexport
