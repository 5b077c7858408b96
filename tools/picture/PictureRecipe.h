// Picture recipes: small text files from which the sample game's pictures
// are drawn, so that no picture is kept as a binary.
//
//   # a comment; blank lines are skipped
//   picture 800 600            size; must come first
//   kind 24                    24 (default), 24+alpha or 32: the BMP kind written
//   fill #RRGGBB               the whole picture
//   rect X Y W H #RRGGBB
//   gradient X Y W H horizontal|vertical #FROM #TO
//   circle CX CY R #RRGGBB     every pixel whose centre lies within R
//   ellipse CX CY RX RY #RRGGBB
//   frame X Y W H T #RRGGBB    the border of a rectangle, T pixels thick
//   radial CX CY R #FROM #TO   the whole picture: FROM at the centre, TO at
//                              distance R and beyond, rounded
//   digit X Y W H N #RRGGBB    the figure N (0..9) of seven bars in the box
//   repeat N DX DY             the lines up to the matching "end" drawn N
//   ...                        times, moved by (DX, DY) each time; repeats
//   end                        nest and their moves add up
//   alpha fill V               the same shapes on the alpha plane, V 0..255
//   alpha rect X Y W H V
//   alpha gradient X Y W H horizontal|vertical V1 V2
//   alpha circle CX CY R V
//   alpha ellipse CX CY RX RY V
//   alpha radial CX CY R V1 V2
//
// Shapes are cut at the picture's edges. Gradients run from the first
// colour at the first row or column to the second at the last, rounded.
#pragma once

#include "tools/picture/BmpWriter.h"

#include <string>
#include <string_view>

namespace tools {

struct RecipeResult {
    bool ok = false;
    std::string error;  // "line N: what", when not ok
    Picture picture;
    BmpKind kind = BmpKind::Rgb24;
};

RecipeResult RunRecipe(std::string_view text);

// Reads the recipe file and writes the BMP file; false with a message on stderr.
bool BuildPictureFile(const std::string& recipePath, const std::string& bmpPath);

}  // namespace tools
