#!/usr/bin/env python3
"""Makes the header of the labelling files' keywords and their styles from data/label_styles.tsv.

    labels_header.py [--data DIR] --out FILE

The header holds, in namespace orven, the style a label is drawn in and one entry a keyword of the table.
"""

import os
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))

import header_file  # noqa: E402
import sampledata as sd  # noqa: E402


def header_text(data):
    styles = sd.load_label_styles(os.path.join(data, sd.LABEL_STYLES_TABLE))
    lines = ['// Made from data/label_styles.tsv by tools/datagen/labels_header.py: edit that file.',
             '#pragma once', '', 'namespace orven {', '',
             "// A keyword's style: toolkit font, design size (scaled by the horizontal",
             '// factor when drawn) and the colour passed to the GL.',
             'struct LabelStyle {', '    int font;', '    int size;', '    float r, g, b;', '};', '',
             '// The characters of a keyword the label reader keeps.',
             'inline constexpr int kLabelKeywordMax = %d;' % sd.LABEL_KEYWORD_MAX, '',
             'struct LabelKeyword {', '    const char* keyword;', '    LabelStyle style;', '};', '',
             'inline constexpr LabelKeyword kLabelKeywords[] = {']
    lines += ['    {"%s", {%d, %d, %rf, %rf, %rf}},' % (k, s.font, s.size, s.red, s.green, s.blue)
              for k, s in styles.items()]
    return '\n'.join(lines + ['};', '', '}  // namespace orven', ''])


if __name__ == '__main__':
    sys.exit(header_file.run(__doc__, header_text))
