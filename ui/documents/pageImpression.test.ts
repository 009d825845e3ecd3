import { describe, expect, it } from 'vitest';
import { structureParDefaut } from '../core/structure';
import type { DescriptionDocument } from './description';
import { construireHtmlImpression } from './pageImpression';

const MECHANT = '<img src=x onerror="alert(1)"> & "cité"';

const doc = (autres: Partial<DescriptionDocument> = {}): DescriptionDocument => ({
  titre: MECHANT,
  reference: MECHANT,
  dateDocument: '01/02/2026',
  structure: { ...structureParDefaut(), nomOrganisme: MECHANT, mentionsDroite: 'A < B\nC & D', villeSignature: MECHANT, signataireNom: MECHANT },
  typeDocument: 'liste',
  pairesFiche: [{ libelle: MECHANT, valeur: MECHANT, estMontant: true, pleineLargeur: true }],
  entetes: [MECHANT, 'B'],
  lignes: [[MECHANT, '2'], ['3', '4']],
  ligneTotaux: [MECHANT, '9'],
  sections: [{ titre: MECHANT, encadre: 'juridique', paragraphes: [MECHANT], points: [MECHANT] }],
  signable: true,
  ...autres,
});

describe('print page', () => {
  it('escapes every text taken from the description', () => {
    const html = construireHtmlImpression(doc());
    expect(html).not.toContain('<img src=x');
    expect(html).not.toContain('"cité"');
    const echappe = '&lt;img src=x onerror=&quot;alert(1)&quot;&gt; &amp; &quot;cité&quot;';
    expect(html.split(echappe).length - 1).toBeGreaterThanOrEqual(12);
    expect(html).toContain(`<title>${echappe}</title>`);
    expect(html).toContain('A &lt; B<br>C &amp; D');
  });

  it('sets the page rule, table density, classes and closing line per orientation', () => {
    const p = construireHtmlImpression(doc({ titre: 'x', densiteTableau: 'compact', alignementsCellules: [[{ h: 'right', v: 'top' }, {}], [{}, {}]] }));
    expect(p).toMatch(/^<!doctype html>\n<html lang="fr">/);
    expect(p).toContain('@page{size:A4 portrait;margin:12mm}');
    expect(p).toContain('<td style="text-align:right;vertical-align:top;padding:6px 9px">');
    expect(p).toContain('class="fbox full amt"');
    expect(p).toContain('<tr class="tot">');
    expect(p).toContain('class="sec-box juridique"');
    expect(p).toContain('A4 Portrait · Page 1 sur 1');
    const l = construireHtmlImpression(doc({ orientation: 'landscape', signable: false }));
    expect(l).toContain('@page{size:A4 landscape;margin:10mm}');
    expect(l).toContain('A4 Paysage · Page 1 sur 1');
    expect(l).not.toContain('class="sign"');
  });
});
