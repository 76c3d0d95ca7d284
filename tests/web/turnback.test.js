// A 3x phone turned to landscape and back, then shrunk below the 2x art's
// size and grown again: drawn as a page opened upright.
'use strict';
const { turnTest, phone, landscape } = require('./turns');

turnTest({ name: 'a 3x phone turned to landscape and back, shrunk and grown', scale: 3, start: phone,
  steps: [landscape, phone, { w: phone.w, h: 600 }, phone] });
