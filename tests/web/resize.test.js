// A desktop window shrunk, grown past the size that takes the 2x art and
// back to the desktop's 768 x 1280: drawn as a page opened at that size.
'use strict';
const { turnTest } = require('./turns');

turnTest({ name: 'a desktop window shrunk, grown past the 2x art and back', scale: 1, start: { w: 768, h: 1280 },
  steps: [{ w: 480, h: 800 }, { w: 1200, h: 2000 }, { w: 768, h: 1280 }] });
