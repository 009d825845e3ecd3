// The orientation remembered for each kind of document.
import { useState } from 'preact/hooks';
import type { Orientation, TypeDocument } from '../../documents/description';
import { motOrientation } from '../../documents/geometrie';
import { lireOrientations, memoriserOrientation, retablirOrientations } from '../../documents/orientations';
import { SelecteurOrientation } from '../../documents/SelecteurOrientation';
import { MSG_ORIENTATIONS_RETABLIES } from './textesParametres';

const LIGNES: readonly { genre: TypeDocument; libelle: string; confirmation: string }[] = [
  { genre: 'fiche', libelle: 'Fiches individuelles', confirmation: 'Orientation des fiches individuelles enregistrée : ' },
  { genre: 'liste', libelle: 'États récapitulatifs & tableaux', confirmation: 'Orientation des états récapitulatifs enregistrée : ' },
  { genre: 'vierge', libelle: 'Fiches vierges terrain (PDF)', confirmation: 'Orientation des fiches vierges enregistrée : ' },
];

export function SectionOrientation({ surMessage }: { surMessage(message: string): void }) {
  // Read again each time the screen opens (the section is mounted with it).
  const [orientations, setOrientations] = useState(lireOrientations);
  const choisir = (l: (typeof LIGNES)[number], o: Orientation) => {
    setOrientations(memoriserOrientation(l.genre, o));
    surMessage(`${l.confirmation}${motOrientation(o)}.`);
  };
  return (
    <section class="mavelo-carte mavelo-param-section" aria-labelledby="mavelo-param-orientation">
      <h2 id="mavelo-param-orientation">Orientation par défaut des impressions et exports PDF</h2>
      <p class="mavelo-param-note">
        Choisissez l'orientation mémorisée (Portrait ou Paysage) pour vos impressions directes et fichiers PDF. Vous pouvez aussi la
        modifier à tout moment juste avant d'imprimer ou d'exporter.
      </p>
      {LIGNES.map((l) => (
        <div key={l.genre} class="mavelo-param-orientation" role="group" aria-label={l.libelle}>
          <span class="mavelo-libelle">{l.libelle}</span>
          <SelecteurOrientation genre={l.genre} valeur={orientations[l.genre]} onChange={(o) => choisir(l, o)} />
        </div>
      ))}
      <div class="mavelo-param-actions">
        <button
          type="button"
          class="mavelo-btn"
          onClick={() => {
            setOrientations(retablirOrientations());
            surMessage(MSG_ORIENTATIONS_RETABLIES);
          }}
        >
          Rétablir les recommandations (Portrait / Paysage)
        </button>
      </div>
    </section>
  );
}
