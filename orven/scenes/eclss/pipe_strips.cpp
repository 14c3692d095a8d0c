// End-face strips of the two base pipes, as labels of ring vertices of
// their end: iK the bore ring's vertex K, oK the outer ring's.
#include "pipe_strips.h"

namespace orven::scenes::eclss {

// Holds the triangle strips that close the ends of the two base pipes, as text that BasePipe hands
// on by position: entries 0 to 2 for one end, 3 and 4 for the other. Adjacent literals join, so
// each piece but a strip's last keeps its trailing space, and a lost comma would merge two strips
// and leave the last entry null. Relabelled patches copies of strips 3 and 4 by position: place 48
// of strip 3, an o1, takes the o2 from place 46. Inserting or removing labels before such places
// would move the patch to other vertices.
const PipeEndLists kLongPipeEnds = {{
    // strip 2, 4 vertices
    "o19 o17 o19 o18",
    // strip 3, 96 vertices
    "o16 o17 o16 o19 o16 o20 o15 o21 o14 o22 o13 o23 o12 o24 o11 i49 o11 i48 o11 i47 o11 "
    "i46 o10 i45 o10 i44 o9 i43 o9 i42 o8 i41 o7 i40 o7 i39 o6 i38 o5 i37 o5 i36 o4 i35 "
    "o3 i34 o2 i33 o1 i32 o1 i31 o0 i30 o63 i29 o62 i28 o62 i27 o61 i26 o60 i25 o60 i24 "
    "o59 i23 o59 i22 o58 i21 o58 i20 o57 i19 o57 i18 o57 i17 o56 o43 o56 o44 o55 o45 o54 "
    "o46 o53 o47 o52 o48 o51 o49 o51 o50",
    // strip 4, 68 vertices
    "i50 i49 i50 o24 i50 o25 i51 o25 i52 o25 i53 o26 i54 o26 i55 o27 i56 o28 i57 o28 i58 "
    "o29 i59 o30 i60 o30 i61 o31 i62 o32 i63 o33 i0 o33 i1 o34 i2 o35 i3 o36 i4 o36 i5 "
    "o37 i6 o38 i7 o39 i8 o39 i9 o40 i10 o41 i11 o41 i12 o41 i13 o42 i14 o42 i15 o42 i16 "
    "o43 i16 i17",
    // strip 5, 66 vertices
    "i17 o43 i16 o42 i15 o42 i14 o42 i13 o42 i12 o41 i11 o41 i10 o40 i9 o39 i8 o39 i7 o38 "
    "i6 o37 i5 o37 i4 o36 i3 o35 i2 o34 i1 o33 i0 o33 i63 o32 i62 o31 i61 o30 i60 o30 i59 "
    "o29 i58 o28 i57 o28 i56 o27 i55 o26 i54 o26 i53 o25 i52 o25 i51 o25 i50 o24 i50 i49",
    // strip 7, 95 vertices
    "o18 o17 o19 o16 o20 o15 o21 o14 o22 o13 o23 o12 o24 o11 i49 o11 i48 o11 i47 o11 i46 "
    "o10 i45 o10 i44 o9 i43 o9 i42 o8 i41 o7 i40 o7 i39 o6 i38 o5 i37 o5 i36 o4 i35 o3 "
    "i34 o2 i33 o1 i32 o1 i31 o0 i30 o63 i29 o62 i28 o62 i27 o61 i26 o60 i25 o60 i24 o59 "
    "i23 o58 i22 o58 i21 o58 i20 o57 i19 o57 i18 o57 i17 o56 o43 o56 o44 o55 o45 o54 o46 "
    "o53 o47 o52 o48 o51 o49 o51 o50",
}};

// Here strip 3 goes round the whole bore, from i43 through i63 and i0 back to i43. At "o37 i11
// o51" it jumps across the outer ring, and strip 4 fills the part left between o37 and o51 with
// outer vertices alone. Strips 7 and 5 do the same at the other end, but strip 7 is not a plain
// copy: it has "o63 i32" where strip 3 has "o0 i32".
const PipeEndLists kShortPipeEnds = {{
    // strip 2, 4 vertices
    "o13 o11 o13 o12",
    // strip 3, 144 vertices
    "o10 o11 o10 o13 o10 o14 o9 o15 o8 o16 o7 o17 o6 o18 o5 o19 i43 o19 i44 o19 i45 o19 "
    "i46 o19 i47 o20 i48 o20 i49 o21 i50 o22 i51 o22 i52 o23 i53 o24 i54 o24 i55 o25 i56 "
    "o26 i57 o27 i58 o27 i59 o28 i60 o29 i61 o30 i62 o30 i63 o31 i0 o32 i1 o33 i2 o33 i3 "
    "o34 i4 o35 i5 o35 i6 o35 i7 o36 i8 o36 i9 o36 i10 o37 i11 o51 i12 o52 i13 o52 i14 "
    "o52 i15 o52 i16 o53 i17 o53 i18 o54 i19 o55 i20 o55 i21 o56 i22 o57 i23 o57 i24 o58 "
    "i25 o59 i26 o60 i27 o60 i28 o61 i29 o62 i30 o63 i31 o0 i32 o0 i33 o1 i34 o2 i35 o2 "
    "i36 o3 i37 o4 i38 o4 i39 o5 i40 o5 i41 o5 i42 i43",
    // strip 4, 16 vertices
    "o51 o37 o50 o38 o49 o39 o48 o40 o47 o41 o46 o42 o45 o43 o45 o44",
    // strip 5, 16 vertices
    "o44 o43 o45 o42 o46 o41 o47 o40 o48 o39 o49 o38 o50 o37 o50 o51",
    // strip 7, 143 vertices
    "o12 o11 o13 o10 o14 o9 o15 o8 o16 o7 o17 o6 o18 o5 o19 i43 o19 i44 o19 i45 o19 i46 "
    "o19 i47 o20 i48 o20 i49 o21 i50 o22 i51 o22 i52 o23 i53 o24 i54 o24 i55 o25 i56 o26 "
    "i57 o27 i58 o27 i59 o28 i60 o29 i61 o30 i62 o30 i63 o31 i0 o32 i1 o33 i2 o33 i3 o34 "
    "i4 o35 i5 o35 i6 o35 i7 o36 i8 o36 i9 o36 i10 o37 i11 o51 i12 o52 i13 o52 i14 o52 "
    "i15 o52 i16 o53 i17 o53 i18 o54 i19 o55 i20 o55 i21 o56 i22 o57 i23 o57 i24 o58 i25 "
    "o59 i26 o60 i27 o60 i28 o61 i29 o62 i30 o63 i31 o63 i32 o0 i33 o1 i34 o2 i35 o2 i36 "
    "o3 i37 o4 i38 o4 i39 o5 i40 o5 i41 o5 i42 i43",
}};

}  // namespace orven::scenes::eclss
