// Where each record's content came from. Every edit writes a new mark (`sim_jeton`) naming the
// edit, and remembers the mark it was made on; settling a conflict or replacing a record by a
// packet records that the winner knowingly replaced the loser. A mark "descends" from another
// when it was built on it, directly or through such choices. A deletion remembers the mark of
// the record as its author saw it: it stands for that content and what it was built on, never
// for a change its author had not seen.
import type { Monde } from './monde';

export class Filiation {
  private compteurJetons = 0;
  readonly parents = new Map<string, string | null>();
  readonly auteurs = new Map<string, string>();
  /** Edges "this mark knowingly replaces that one": conflicts settled, packets' higher versions. */
  private readonly remplace = new Map<string, Set<string>>();
  /** For each record, the marks its deletions were made on ('' : an unmarked sample record), in order. */
  private readonly suppressions = new Map<string, { base: string; rang: number }[]>();
  /** For each record, the marks a person chose in a settlement, with when. */
  private readonly choix = new Map<string, Map<string, number>>();
  private rang = 0;

  constructor(private readonly w: Monde) {}

  nouveauJeton(parent: string | null, auteur: string): string {
    const j = `J${++this.compteurJetons}`;
    this.parents.set(j, parent || null);
    this.auteurs.set(j, auteur);
    return j;
  }

  ajouterRemplacement(gagnant: string, perdant: string): void {
    if (!gagnant || !perdant || gagnant === perdant) return;
    const s = this.remplace.get(gagnant) ?? new Set<string>();
    s.add(perdant);
    this.remplace.set(gagnant, s);
  }

  /** True when `recent` was built on `ancien`, directly or through settled choices. */
  descendDe(recent: string, ancien: string): boolean {
    if (recent === ancien) return true;
    const vus = new Set<string>();
    const pile = [recent];
    while (pile.length > 0) {
      const j = pile.pop()!;
      if (j === ancien) return true;
      if (vus.has(j)) continue;
      vus.add(j);
      const p = this.parents.get(j);
      if (p) pile.push(p);
      for (const r of this.remplace.get(j) ?? []) pile.push(r);
    }
    return false;
  }

  /** A deletion of the record was made by someone who had seen the content `jeton`. */
  supprimeEnConnaissance(cle: string, jeton: string): boolean {
    return this.suppressionsDe(cle, jeton).length > 0;
  }
  noterSuppression(cle: string, base: string): void {
    const l = this.suppressions.get(cle) ?? [];
    l.push({ base, rang: ++this.rang });
    this.suppressions.set(cle, l);
    this.w.noter(`suppression de ${cle.slice(0, cle.indexOf(':') + 9)} faite sur ${base || 'la fiche d’exemple'}`);
  }

  /**
   * A person chose the content `jeton` in a settlement: the installation wrote it again as a new
   * version (a new operation), which no deletion made before had seen.
   */
  noterChoix(cle: string, jeton: string): void {
    if (!jeton) return;
    const m = this.choix.get(cle) ?? new Map<string, number>();
    m.set(jeton, ++this.rang);
    this.choix.set(cle, m);
  }

  /**
   * The content `jeton` was chosen in a settlement after every deletion made knowing it: what
   * comes back is that new version, a change those deletions' authors never saw (an edit wins
   * over a deletion its author did not see), not the copy they deleted.
   */
  choisieApresSuppression(cle: string, jeton: string): boolean {
    const choisie = this.choix.get(cle)?.get(jeton);
    return choisie !== undefined && this.suppressionsDe(cle, jeton).every((s) => s.rang < choisie);
  }

  private suppressionsDe(cle: string, jeton: string): { base: string; rang: number }[] {
    return (this.suppressions.get(cle) ?? []).filter(
      ({ base }) => base === jeton || (base !== '' && jeton !== '' && this.descendDe(base, jeton)),
    );
  }
}
