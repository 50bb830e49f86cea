// The browser edition in Debian's Firefox ESR: the cases of every engine (engines.mjs).
import { testEngine } from './engines.mjs';

testEngine('firefox');
