// Logo, signature and stamp: import, switch on or off, back to handwritten signing.
import { useRef } from 'preact/hooks';
import type { Structure } from '../../core/structure';
import { Icone } from '../../widgets/Icone';
import { TYPES_IMAGES_ACCEPTES } from '../../documents/visuelsImportes';

export type ChampVisuel = 'logoDataUrl' | 'signatureDataUrl' | 'cachetDataUrl';
export type InterrupteurVisuel = 'afficherLogo' | 'apposerSignature' | 'apposerCachet';

interface LigneVisuel {
  bouton: string;
  image: ChampVisuel;
  interrupteur: InterrupteurVisuel;
  libelle: string;
  apercu: string;
  classe: string;
}

const LIGNES: readonly LigneVisuel[] = [
  {
    bouton: ' Importer mon logo',
    image: 'logoDataUrl',
    interrupteur: 'afficherLogo',
    libelle: 'Afficher mon logo sur les PDF',
    apercu: 'Logo importé',
    classe: 'large',
  },
  {
    bouton: ' Importer ma signature',
    image: 'signatureDataUrl',
    interrupteur: 'apposerSignature',
    libelle: 'Apposer ma signature',
    apercu: 'Signature importée',
    classe: 'large',
  },
  {
    bouton: ' Importer mon cachet',
    image: 'cachetDataUrl',
    interrupteur: 'apposerCachet',
    libelle: 'Apposer mon cachet',
    apercu: 'Cachet importé',
    classe: 'etroit',
  },
];

interface Props {
  structure: Structure;
  surImporter(champ: ChampVisuel, interrupteur: InterrupteurVisuel, fichier: File): void;
  surBasculer(interrupteur: InterrupteurVisuel, actif: boolean): void;
  surManuscrit(): void;
}

function Ligne({ l, structure, surImporter, surBasculer }: { l: LigneVisuel } & Omit<Props, 'surManuscrit'>) {
  const selecteur = useRef<HTMLInputElement>(null);
  const image = structure[l.image];
  const id = `mavelo-param-${l.interrupteur}`;
  return (
    <div class="mavelo-param-visuel">
      <button type="button" class="mavelo-btn" onClick={() => selecteur.current?.click()}>
        <Icone nom="importer" />
        {l.bouton}
      </button>
      <input
        ref={selecteur}
        type="file"
        accept={TYPES_IMAGES_ACCEPTES}
        class="mavelo-visuellement-cache"
        tabIndex={-1}
        aria-label={l.bouton.trim()}
        onChange={(e) => {
          const fichier = e.currentTarget.files?.[0];
          // Cleared at once, so that the same file can be picked again.
          e.currentTarget.value = '';
          if (fichier) surImporter(l.image, l.interrupteur, fichier);
        }}
      />
      <label class="mavelo-param-interrupteur" for={id}>
        <input
          id={id}
          type="checkbox"
          checked={structure[l.interrupteur] === true}
          onChange={(e) => surBasculer(l.interrupteur, e.currentTarget.checked)}
        />
        {l.libelle}
      </label>
      {typeof image === 'string' && image !== '' && <img class={`mavelo-param-vignette ${l.classe}`} src={image} alt={l.apercu} />}
    </div>
  );
}

export function SectionVisuels(p: Props) {
  return (
    <section class="mavelo-carte mavelo-param-section" aria-labelledby="mavelo-param-visuels">
      <h2 id="mavelo-param-visuels">Logo, signature et cachet client sur vos documents A4</h2>
      {LIGNES.map((l) => (
        <Ligne key={l.image} l={l} structure={p.structure} surImporter={p.surImporter} surBasculer={p.surBasculer} />
      ))}
      <div class="mavelo-param-actions">
        <button type="button" class="mavelo-btn" onClick={p.surManuscrit}>
          <Icone nom="crayon" /> Retour au manuscrit
        </button>
      </div>
    </section>
  );
}
