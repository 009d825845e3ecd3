import { describe, expect, it } from 'vitest';
import { queDevant } from './elision';

describe('"que" before a name', () => {
  it.each([
    ['Albertine', "qu'Albertine"],
    ['Élodie Massamba', "qu'Élodie Massamba"],
    ['ousmane', "qu'ousmane"],
    ['Yves', "qu'Yves"],
    ['Yasmine', 'que Yasmine'],
    ['Bernard', 'que Bernard'],
    ['Hélène', 'que Hélène'],
    ['', 'que '],
  ])('%j → %j', (nom, attendu) => {
    expect(queDevant(nom)).toBe(attendu);
  });
});
