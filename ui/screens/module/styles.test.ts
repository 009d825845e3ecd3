import { readFileSync } from 'node:fs';
import { join } from 'node:path';
import { describe, expect, it } from 'vitest';

/** Every selector of a flat stylesheet (at-rule preludes left out, comments removed). */
function selecteurs(css: string): string[] {
  const sansCommentaires = css.replace(/\/\*[\s\S]*?\*\//g, '');
  return [...sansCommentaires.matchAll(/([^{}]+)\{/g)]
    .map((m) => m[1].trim())
    .filter((tete) => !tete.startsWith('@'))
    .flatMap((tete) => tete.split(',').map((s) => s.trim()));
}

describe('module screen stylesheets', () => {
  it.each(['module.css', 'progressionCsv.css'])(
    '%s keeps every rule inside the module screen, which the stylesheet outlives',
    (fichier) => {
      const css = readFileSync(join(__dirname, fichier), 'utf8');
      const liste = selecteurs(css);
      expect(liste.length).toBeGreaterThan(0);
      const hors = liste.filter((s) => !/^(:where\(\.mavelo-ecran-module\)|\.mavelo-ecran-module)([\s.:[]|$)/.test(s));
      expect(hors).toEqual([]);
    },
  );
});
