// A 3x phone turned to landscape (its canvas 1170 x 1950 becomes 702 x 1170,
// from the 2x art to the 1x art): drawn as a page opened in landscape.
'use strict';
const { turnTest, phone, landscape } = require('./turns');

turnTest({ name: 'a 3x phone turned to landscape', scale: 3, start: phone, steps: [landscape] });
