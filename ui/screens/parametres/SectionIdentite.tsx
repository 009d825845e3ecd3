// The organisation identity printed on documents: edits apply at once, the button stores them.
import { useRef, useState } from 'preact/hooks';
import { libellePays, PAYS, paysParCode } from '../../core/pays';
import { structurePourPays, type Structure } from '../../core/structure';
import { definirStructureCourante, structureCourante } from '../../core/structureCourante';
import { uneALaFois } from '../../core/uneALaFois';

type ChampTexte = 'nomOrganisme' | 'villeSignature' | 'signataireFonction' | 'signataireNom';

const CHAMPS: readonly { cle: ChampTexte; libelle: string; autocomplete?: string }[] = [
  { cle: 'nomOrganisme', libelle: 'Entreprise *', autocomplete: 'organization' },
  { cle: 'villeSignature', libelle: 'Ville signature', autocomplete: 'address-level2' },
  { cle: 'signataireFonction', libelle: 'Fonction', autocomplete: 'organization-title' },
  { cle: 'signataireNom', libelle: 'Signataire', autocomplete: 'name' },
];

const modifier = (changement: Partial<Structure>) => definirStructureCourante({ ...structureCourante(), ...changement });

export function SectionIdentite({ structure, surEnregistrer }: { structure: Structure; surEnregistrer(): Promise<void> }) {
  const [enCours, setEnCours] = useState(false);
  const lanceur = useRef(uneALaFois(setEnCours)).current;
  const champ = (c: (typeof CHAMPS)[number]) => (
    <div class="mavelo-champ" key={c.cle}>
      <label for={`mavelo-param-${c.cle}`}>{c.libelle}</label>
      <input
        id={`mavelo-param-${c.cle}`}
        type="text"
        autocomplete={c.autocomplete}
        value={String(structure[c.cle] ?? '')}
        onInput={(e) => modifier({ [c.cle]: e.currentTarget.value })}
      />
    </div>
  );
  return (
    <section class="mavelo-carte mavelo-param-section" aria-labelledby="mavelo-param-identite">
      <h2 id="mavelo-param-identite">Identité de votre entreprise et documents A4</h2>
      <div class="mavelo-param-grille">
        {champ(CHAMPS[0])}
        <div class="mavelo-champ">
          <label for="mavelo-param-pays">Pays &amp; devise</label>
          <select
            id="mavelo-param-pays"
            value={paysParCode(structure.paysCode).code}
            onChange={(e) => definirStructureCourante(structurePourPays(structureCourante(), e.currentTarget.value))}
          >
            {PAYS.map((p) => (
              <option key={p.code} value={p.code}>
                {libellePays(p)}
              </option>
            ))}
          </select>
        </div>
        {CHAMPS.slice(1).map(champ)}
        <div class="mavelo-champ mavelo-param-large">
          <label for="mavelo-param-mentions">Mentions en-tête A4</label>
          <textarea
            id="mavelo-param-mentions"
            rows={3}
            value={structure.mentionsDroite}
            onInput={(e) => modifier({ mentionsDroite: e.currentTarget.value })}
          />
        </div>
      </div>
      <div class="mavelo-param-actions">
        <button
          type="button"
          class="mavelo-btn mavelo-btn-primaire"
          disabled={enCours}
          aria-busy={enCours}
          onClick={() => void lanceur(surEnregistrer)}
        >
          Enregistrer l'identité
        </button>
      </div>
    </section>
  );
}
